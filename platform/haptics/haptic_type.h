#pragma once
// The kinds of typed haptic feedback. The order is part of saved scenes (a field left unset
// holds the first, Selection) and must not change.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace rd {

enum class HapticType : int32_t {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
  None,
};

std::string_view ToString(HapticType type);

}  // namespace rd

namespace rd::json {
template <class E>
struct EnumNames;
template <>
struct EnumNames<HapticType> {
  static constexpr std::array<std::pair<HapticType, std::string_view>, 10> values{{
      {HapticType::Selection, "Selection"},
      {HapticType::Success, "Success"},
      {HapticType::Warning, "Warning"},
      {HapticType::Failure, "Failure"},
      {HapticType::LightImpact, "LightImpact"},
      {HapticType::MediumImpact, "MediumImpact"},
      {HapticType::HeavyImpact, "HeavyImpact"},
      {HapticType::RigidImpact, "RigidImpact"},
      {HapticType::SoftImpact, "SoftImpact"},
      {HapticType::None, "None"},
  }};
};
}  // namespace rd::json
