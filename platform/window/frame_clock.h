#pragma once
// The one reader of the wall clock: each Tick returns the real seconds since the previous
// one (capped as the engine caps a step), sleeping first if a target frame rate asks for it.
// While paused (minimised, unfocused) it returns 0 after a short sleep, and the time spent
// paused is never fed to the game.

#include <cstdint>

namespace rd {

class FrameClock {
 public:
  FrameClock();
  // `targetFps` <= 0 does not pace (vertical sync or the machine does).
  double Tick(int targetFps);
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

 private:
  uint64_t last_;
  bool paused_ = false;
};

}  // namespace rd
