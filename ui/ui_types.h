#pragma once
// The component types of the game's HUD and panels, under the names scene files use.

namespace rd {

class TypeRegistry;

void RegisterGameUiTypes(TypeRegistry& registry);

}  // namespace rd
