#pragma once
// Replays: `ragdash --record FILE` (window or headless, with --bot or --script too) writes what
// makes a run what it is: the seed of the shared random generator, the start scene, a fingerprint
// of the content folder, and for every frame its real length and the input that reached the game
// in it: the pointer events its sampling applied, buttons pressed by name (the bot, scripts) and
// the screen size. `ragdash --headless --replay FILE` plays it back frame for frame, so it ends
// with the recorded run's analytics events and save; a recording of other content is refused.
// Keys are not recorded: no game code reads them (Escape and F11 are the window's own, and a quit
// ends the recording).
//
// File: JSON lines. The first {"replay": 1, "seed": N, "scene": "...", "content": "HEX"}; then
// one line a frame with something in it, {"f": FRAME, "t": TICKS, "screen": [W, H],
// "press": [NAME...], "pointer": [["down"|"up"|"move", X, Y]...]} (all but "f" optional), or
// one line for a run of quiet frames of one length, {"f": FIRST, "t": TICKS, "n": COUNT}; the
// last line {"frames": COUNT}, which only a run that ended writes. TICKS are the clock's ticks
// (Clock::kTicksPerSecond).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rd {
class World;
}

namespace rd::app {
struct Options;
}

namespace rd::app::tools {

// A fingerprint of every file below the content folder (names and bytes), as hex.
std::string ContentFingerprint(const std::string& contentFolder);

// Before the run: for --replay, reads the recording, refuses a different content and sets the
// options' seed and scene from it; for --record without --seed, draws the seed to record. The
// exit code when the run must not go on. argv0: the executable, to find the content folder.
std::optional<int> PrepareReplay(Options& options, const char* argv0);

// Records the run into options.record while it lives (a World service when recording, so that
// presses by name reach it); does nothing without --record. Each frame is written as it comes,
// so a run that crashes leaves a recording of every frame up to the crash, which plays back
// (with a warning) to the same moment; the run's end rewrites the file in the compact form.
class Recorder {
 public:
  Recorder(World& world, const Options& options);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // A button pressed by name between frames: it belongs to the coming frame.
  static void Pressed(World& world, const std::string& name);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Plays options.replay back on the started world; returns the exit code.
int RunReplay(World& world, const Options& options);

}  // namespace rd::app::tools
