/*
 * Looks up a haptic type's name in the enum's table.
 */
#include "platform/haptics/haptic_type.h"

namespace rd {

std::string_view ToString(HapticType type) {
  for (const auto& [value, name] : json::EnumNames<HapticType>::values)
    if (value == type) return name;
  // Reached by values without an entry, such as 10.
  return "?";
}

}  // namespace rd
