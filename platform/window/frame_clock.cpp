#include "platform/window/frame_clock.h"

#include <SDL.h>

#include "platform/time/clock.h"
#include "platform/window/host.h"

namespace rd {

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()) {}

double FrameClock::Tick(int targetFps) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  uint64_t now = SDL_GetPerformanceCounter();
  if (targetFps > 0 && !host::PacesFrames()) {
    const double frame = 1.0 / targetFps;
    double spent = static_cast<double>(now - last_) / freq;
    if (spent < frame) {
      // Sleep most of the gap, then spin the last millisecond for an even pace.
      double rest = frame - spent;
      if (rest > 0.002) SDL_Delay(static_cast<Uint32>((rest - 0.001) * 1000));
      while (static_cast<double>((now = SDL_GetPerformanceCounter()) - last_) / freq < frame) {
      }
    }
  }
  double step = static_cast<double>(now - last_) / freq;
  last_ = now;
  if (paused_) {
    if (!host::PacesFrames()) SDL_Delay(16);  // a minimised window may not wait for vertical sync: do not spin
    return 0;
  }
  return step > Clock::kMaxRealStep ? Clock::kMaxRealStep : step;
}

void FrameClock::SetPaused(bool paused) {
  if (paused_ && !paused) last_ = SDL_GetPerformanceCounter();  // the pause is not a step
  paused_ = paused;
}

}  // namespace rd
