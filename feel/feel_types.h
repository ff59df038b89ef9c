#pragma once
// The component types of the camera rig and game feel, under the names scene files use.

namespace rd {

class TypeRegistry;

void RegisterFeelTypes(TypeRegistry& registry);

}  // namespace rd
