#pragma once
// The component and asset types of the level code, under the names scene and asset files use.

namespace rd {

class TypeRegistry;

void RegisterLevelsTypes(TypeRegistry& registry);

}  // namespace rd
