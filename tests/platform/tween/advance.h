#pragma once

#include <algorithm>

#include "platform/core/world.h"

namespace rd::tween_test {

// Frames of at most `step` real seconds (a frame never advances more than a third of a
// second) until `seconds` have passed.
inline void Advance(World& w, double seconds, double step = 0.25) {
  while (seconds > 1e-9) {
    double s = std::min(step, seconds);
    w.Step(s);
    seconds -= s;
  }
}

}  // namespace rd::tween_test
