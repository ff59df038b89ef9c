#pragma once
// Makes the camera components nameable in scene files: "Camera", "VirtualCamera".

namespace rd {

class TypeRegistry;
void RegisterCameraTypes(TypeRegistry& registry);

}  // namespace rd
