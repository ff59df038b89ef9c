/*
 * Copies the main camera's facing onto this object late in the frame, and skips the write when
 * nothing it depends on has changed.
 */
#include "feel/look_at_camera.h"

#include "platform/core/transform.h"

namespace rd {

void LookAtCamera::OnCreate() { cameraToLookAt = Camera::Main(world()); }

void LookAtCamera::OnLateFrame() {
  Camera* camera = cameraToLookAt.get();
  if (!camera) return;
  Transform& self = transform();
  const Transform& eye = camera->transform();
  const uint64_t cameraVersion = eye.version();
  const uint64_t parentVersion = self.parent() ? self.parent()->version() : 0;
  if (cameraVersion == camera_version_ && parentVersion == parent_version_ && self.localRotation() == faced_) return;
  self.SetRotation(LookRotation(eye.forward(), kUp));
  camera_version_ = cameraVersion;
  parent_version_ = parentVersion;
  // Read back after the write, because the check above compares local rotations.
  faced_ = self.localRotation();
}

}  // namespace rd
