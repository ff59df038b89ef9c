#pragma once
// How a haptic request maps to a two-motor controller rumble, for back ends that have one.
// Strengths are 0..1 of the motor's range; the low-frequency motor carries weight, the
// high-frequency one carries crispness.

#include <cstdint>

#include "platform/haptics/haptic_type.h"

namespace rd {

struct RumblePattern {
  float lowFrequency = 0;
  float highFrequency = 0;
  uint32_t milliseconds = 0;  // 0: nothing to play
};

RumblePattern RumbleForVibrate();
RumblePattern RumbleFor(HapticType type);

}  // namespace rd
