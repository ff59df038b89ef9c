/*
 * Resets a transform to the world origin; a parent's rotation and scale still apply to it.
 */
#include "levels/extension_methods.h"

#include "platform/core/transform.h"

namespace rd::ExtensionMethods {

void ResetTransformation(Transform& transform) {
  transform.SetPosition(Vec3(0));
  transform.SetLocalRotation(Quat(1, 0, 0, 0));
  transform.SetLocalScale(Vec3(1));
}

}  // namespace rd::ExtensionMethods
