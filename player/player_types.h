#pragma once
// The component types of the player code, under the names scene files use.

namespace rd {

class TypeRegistry;

void RegisterPlayerTypes(TypeRegistry& registry);

}  // namespace rd
