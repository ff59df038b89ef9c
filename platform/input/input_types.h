#pragma once
// Scene types of the input module. It has none today (input is a service, not a component);
// the launcher registers every module the same way, so a later one lands here.

namespace rd {

class TypeRegistry;
void RegisterInputTypes(TypeRegistry& registry);

}  // namespace rd
