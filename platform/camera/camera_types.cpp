/*
 * Registers both camera component classes with the type registry under their scene-file names.
 */
#include "platform/camera/camera_types.h"

#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/registry.h"

namespace rd {

void RegisterCameraTypes(TypeRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<VirtualCamera>("VirtualCamera");
}

}  // namespace rd
