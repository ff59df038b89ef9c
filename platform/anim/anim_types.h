#pragma once
// Makes the animation components nameable in scene files: "Animator".

namespace rd {

class TypeRegistry;
void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace rd
