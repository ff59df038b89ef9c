/*
 * Passes each request on to the view-turning component or to every camera in array order, throwing
 * MissingReference with the index and the operation's name at an empty element.
 */
#include "feel/camera_selector.h"

#include <string>

#include "levels/required_reference.h"

namespace rd {

void CameraSelector::RotateToPlayerViewImmediately(bool value) {
  RequireReference(_rotateToPlayer, *this, "_rotateToPlayer").RotateImmediately(value);
}

// The operation name is only used in the error text, to tell which public call met the empty
// element.
void CameraSelector::SetDamping(float damping, const char* operation) {
  for (size_t i = 0; i < cameras.size(); ++i) {
    VirtualCamera* camera = cameras[i].get();
    if (!camera)
      throw MissingReference(MissingReferenceMessage(*this, "cameras[" + std::to_string(i) + "]") +
                             " (" + operation + ")");
    camera->body.xDamping = damping;
    camera->body.yDamping = damping;
    camera->body.zDamping = damping;
  }
}

void CameraSelector::DisableDamping() { SetDamping(0, "DisableDamping"); }

// With cameraFollowDamping at its default of 0 this has the same effect as DisableDamping.
void CameraSelector::EnableDamping() { SetDamping(cameraFollowDamping, "EnableDamping"); }

void CameraSelector::SetupFollowTarget(Transform& followTarget) {
  for (size_t i = 0; i < cameras.size(); ++i) {
    VirtualCamera* camera = cameras[i].get();
    if (!camera)
      throw MissingReference(
          MissingReferenceMessage(*this, "cameras[" + std::to_string(i) + "]") +
          " (SetupFollowTarget)");
    camera->follow = &followTarget;
  }
}

}  // namespace rd
