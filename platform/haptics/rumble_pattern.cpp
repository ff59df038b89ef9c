/*
 * Fixed mappings from a request to two motor strengths and a duration, with no state behind them.
 */
#include "platform/haptics/rumble_pattern.h"

namespace rd {

// A phone's plain vibration is long and strong next to its typed taps.
RumblePattern RumbleForVibrate() { return {0.8f, 0.8f, 400}; }

RumblePattern RumbleFor(HapticType type) {
  // Without a default label, compilers that warn about unhandled enumerators can point out a type
  // added later.
  switch (type) {
    case HapticType::Selection: return {0.0f, 0.35f, 20};
    case HapticType::Success: return {0.3f, 0.6f, 120};
    case HapticType::Warning: return {0.5f, 0.5f, 150};
    case HapticType::Failure: return {0.8f, 0.4f, 250};
    case HapticType::LightImpact: return {0.2f, 0.4f, 30};
    case HapticType::MediumImpact: return {0.5f, 0.5f, 40};
    case HapticType::HeavyImpact: return {0.9f, 0.6f, 60};
    case HapticType::RigidImpact: return {0.3f, 0.9f, 30};
    case HapticType::SoftImpact: return {0.6f, 0.1f, 60};
    case HapticType::None: return {};
  }
  // Reached only by a value outside the cases above; its zero duration plays nothing.
  return {};
}

}  // namespace rd
