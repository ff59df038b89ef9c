#pragma once
// The component types of the game-feel code, under the names scene files use.

namespace rd {

class TypeRegistry;

void RegisterFeelTypes(TypeRegistry& registry);

}  // namespace rd
