#pragma once
// The component types of the game flow, under the names scene files use.

namespace rd {

class TypeRegistry;

void RegisterFlowTypes(TypeRegistry& registry);

}  // namespace rd
