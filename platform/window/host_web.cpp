#include "platform/window/host.h"

#include <emscripten.h>

#include <memory>

namespace rd::host {

namespace {

std::unique_ptr<std::function<bool()>> g_frame;

void CallFrame() {
  if (!g_frame || (*g_frame)()) return;
  emscripten_cancel_main_loop();
  g_frame.reset();  // after the call: the function is not destroyed while it runs
}

}  // namespace

void RunFrames(std::function<bool()> frame) {
  g_frame = std::make_unique<std::function<bool()>>(std::move(frame));
  // 0: at the browser's display rate. No simulated infinite loop: the caller returns and its
  // stack is gone, which is why `frame` owns what it uses.
  emscripten_set_main_loop(CallFrame, 0, 0);
  // A page may cap the rate (index.html?fps=N): software WebGL, as in the page's tests, cannot
  // keep up with a headless browser's unpaced frames and starves the page's own compositing.
  const int fps = EM_ASM_INT({ return Module.ragdashFps | 0; });
  if (fps > 0) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 1000 / fps);
}

bool PacesFrames() { return true; }

// The page measures the insets (CSS env(safe-area-inset-*)) as shares of its window.
Input::Insets SafeAreaInsets() {
  const auto edge = [](int i) {
    return static_cast<float>(EM_ASM_DOUBLE({ return Module.ragdashSafeArea ? Module.ragdashSafeArea($0) : 0; }, i));
  };
  return {edge(0), edge(1), edge(2), edge(3)};
}

void Vibrate(int ms) {
  EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, ms);
}

}  // namespace rd::host
