#include "app/front_end.h"

#include "app/content_error_screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/audio.h"
#include "platform/audio/mixer/mixer_backend.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/haptics/haptics.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/gl/renderer.h"
#include "platform/window/event_pump.h"
#include "platform/window/frame_clock.h"
#include "platform/window/host.h"
#include "platform/window/rumble_backend.h"
#include "platform/window/screenshot.h"

namespace rd::app {

struct FrontEnd::Impl {
  World& world;
  std::unique_ptr<Window> window;
  gl::Renderer renderer;
  FrameClock clock;
  RumbleBackend* rumble = nullptr;  // owned by the Haptics service
  std::unique_ptr<EventPump> pump;
  std::unique_ptr<ContentErrorScreen> contentError;  // shown instead of the game once set
  std::vector<uint8_t> pixels;
  int fbWidth = 0, fbHeight = 0;
  float uiScale = 1;

  explicit Impl(World& w) : world(w) {}
  void Draw() {
    if (contentError) {
      renderer.Draw(contentError->world(), fbWidth, fbHeight, uiScale);
      return;
    }
    renderer.Draw(world, fbWidth, fbHeight, static_cast<float>(fbWidth) / static_cast<float>(world.Service<Input>().screenWidth()));
  }
  ~Impl() {
    renderer.Release();
    // The back ends live in the world's services, which outlive this: take them out first.
    if (auto* audio = world.FindService<Audio>()) audio->SetBackend(nullptr);
    if (auto* haptics = world.FindService<Haptics>()) haptics->SetBackend(nullptr);
  }
};

FrontEnd::FrontEnd(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FrontEnd::~FrontEnd() = default;

std::unique_ptr<FrontEnd> FrontEnd::Open(World& world, const WindowOptions& options, std::string* error) {
  auto impl = std::make_unique<Impl>(world);
  impl->window = Window::Open(options, error);
  if (!impl->window) return nullptr;
  std::string why;
  if (!impl->renderer.Init(&why)) {
    if (error) *error = "no usable OpenGL: " + why;
    return nullptr;
  }
  std::string audioError;
  const std::string clips = world.Service<AppPaths>().contentFolder + "/audio";
  if (auto mixer = MixerBackend::Open(world, clips, &audioError))
    world.Service<Audio>().SetBackend(std::move(mixer));
  else
    log::Errorf("ragdash: no sound: {}", audioError);
  auto rumble = std::make_unique<RumbleBackend>();
  impl->rumble = rumble.get();
  world.Service<Haptics>().SetBackend(std::move(rumble));
  impl->pump = std::make_unique<EventPump>(world, *impl->window, impl->clock, impl->rumble);
  std::unique_ptr<FrontEnd> fe(new FrontEnd(std::move(impl)));
  fe->SyncScreen();
  return fe;
}

void FrontEnd::PollEvents() { impl_->pump->Poll(); }

void FrontEnd::ShowContentError(const std::string& message) {
  impl_->contentError = std::make_unique<ContentErrorScreen>(message);
  impl_->clock.SetPaused(false);
}

bool FrontEnd::showsContentError() const { return impl_->contentError != nullptr; }

bool FrontEnd::PollContentErrorEvents() {
  bool quit = false;
  for (SDL_Event e; SDL_PollEvent(&e);) {
    quit |= e.type == SDL_QUIT;
    quit |= e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE;
    quit |= e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE;
  }
  return quit;
}

bool FrontEnd::paused() const { return impl_->clock.paused(); }

double FrontEnd::NextStep(int targetFps, int vSyncCount) {
  impl_->window->SetSwapInterval(vSyncCount > 0 ? 1 : 0);
  // With vertical sync the swap already holds frames to the display's rate; pacing to a
  // target at or above that rate as well would only make the two beat against each other.
  if (vSyncCount > 0 && targetFps > 0) {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(impl_->window->sdl());
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 &&
        targetFps >= mode.refresh_rate / vSyncCount - 1)
      targetFps = -1;
  }
  return impl_->clock.Tick(targetFps);
}

void FrontEnd::SyncScreen() {
  Impl& m = *impl_;
  m.window->DrawableSize(m.fbWidth, m.fbHeight);
  m.fbWidth = std::max(m.fbWidth, 1);
  m.fbHeight = std::max(m.fbHeight, 1);
  // Fit the reference screen inside the window: a taller window shows more height, a wider
  // one more width, and the UI keeps its size relative to the shorter fit.
  m.uiScale = std::min(static_cast<float>(m.fbWidth) / kReferenceWidth, static_cast<float>(m.fbHeight) / kReferenceHeight);
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(m.fbWidth) / m.uiScale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(m.fbHeight) / m.uiScale)));
  // The one screen of the game: cameras, the UI and the pointer all read it from Input.
  Input& input = m.world.Service<Input>();
  if (input.screenWidth() != w || input.screenHeight() != h) input.SetScreenSize(w, h);
  input.SetSafeArea(host::SafeAreaInsets());
}

void FrontEnd::DrawAndPresent() {
  Impl& m = *impl_;
  SyncScreen();
  m.Draw();
  for (const std::string& path : pending_) {
    std::string error;
    if (!m.renderer.ReadPixels(m.fbWidth, m.fbHeight, m.pixels) || !SavePng(path, m.fbWidth, m.fbHeight, m.pixels, &error))
      log::Errorf("ragdash: screenshot {}: {}", path, error.empty() ? "cannot read the frame" : error);
  }
  pending_.clear();
  m.window->Swap();
}

void FrontEnd::DrawOnly() {
  Impl& m = *impl_;
  SyncScreen();
  m.Draw();
  glFinish();
}

const gl::FrameStats& FrontEnd::lastFrame() const { return impl_->renderer.lastFrame(); }

bool FrontEnd::Screenshot(const std::string& path, std::string* error) {
  Impl& m = *impl_;
  SyncScreen();
  m.Draw();
  if (!m.renderer.ReadPixels(m.fbWidth, m.fbHeight, m.pixels)) {
    if (error) *error = "cannot read the frame";
    return false;
  }
  return SavePng(path, m.fbWidth, m.fbHeight, m.pixels, error);
}

}  // namespace rd::app
