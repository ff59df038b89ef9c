#pragma once
// Scene types of the haptics module. It has none today (haptics is a service; HapticType
// fields read by name or number through the enum's names); the launcher registers every
// module the same way, so a later one lands here.

namespace rd {

class TypeRegistry;
void RegisterHapticsTypes(TypeRegistry& registry);

}  // namespace rd
