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
}

bool PacesFrames() { return true; }

void Vibrate(int ms) {
  EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, ms);
}

}  // namespace rd::host
