#pragma once
// The component types of the enemy code, under the names scene files use.

namespace rd {

class TypeRegistry;

void RegisterEnemiesTypes(TypeRegistry& registry);

}  // namespace rd
