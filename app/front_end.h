#pragma once
// The desktop front end of one run: window, GL renderer, SDL2_mixer sound, controller
// rumble, events and the wall clock, plugged into a world. Made by the launcher when a
// window can be had; a headless run has none.

#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace rd {
class World;
}  // namespace rd

namespace rd::gl {
struct FrameStats;
}  // namespace rd::gl

namespace rd::app {

class FrontEnd {
 public:
  // The UI is laid out for this portrait screen and scaled to the window.
  static constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;

  // Null with the reason in `error` (no display, no GL 3.3). Sound and rumble that cannot
  // be had are left out with a log line; they never stop the window.
  static std::unique_ptr<FrontEnd> Open(World& world, const WindowOptions& options, std::string* error);
  ~FrontEnd();

  // Events of the frame, into Input and the world (call before World::Step). Escape and
  // closing the window ask the world to quit.
  void PollEvents();
  // Real seconds for the next step from the wall clock, paced to `targetFps` (<= 0: not
  // paced); 0 while paused.
  double NextStep(int targetFps, int vSyncCount);
  bool paused() const;
  // Sizes the game's screen (Input, cameras) to the window: call before World::Step.
  void SyncScreen();
  // Draws the world; a pending screenshot is taken from this frame before it is shown.
  void DrawAndPresent();
  // Draws the current state again and writes it as a PNG (the last frame of a run).
  bool Screenshot(const std::string& path, std::string* error);
  // Draws the world and waits for the GL work to finish, without showing it: what a
  // benchmark of the draw step times.
  void DrawOnly();
  // Draw calls, GL objects created and what was drawn in the last frame.
  const gl::FrameStats& lastFrame() const;

  // Taken from the next drawn frame.
  void RequestScreenshot(std::string path) { pending_.push_back(std::move(path)); }
  bool screenshotPending() const { return !pending_.empty(); }

  // From now on every frame drawn (and every screenshot) shows this content error instead
  // of the game: the message names the file and the JSON path.
  void ShowContentError(const std::string& message);
  bool showsContentError() const;
  // The window's events while the error shows: true once Escape is pressed or the window
  // is closed. Nothing reaches the game's input or its buttons, and the clock never pauses.
  bool PollContentErrorEvents();

 private:
  struct Impl;
  explicit FrontEnd(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> pending_;
};

}  // namespace rd::app
