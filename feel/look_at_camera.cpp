#include "feel/look_at_camera.h"

#include "platform/core/transform.h"

namespace rd {

void LookAtCamera::OnCreate() { cameraToLookAt = Camera::Main(world()); }

void LookAtCamera::OnLateFrame() {
  Camera* camera = cameraToLookAt.get();
  if (!camera) return;
  transform().SetRotation(LookRotation(camera->transform().forward(), kUp));
}

}  // namespace rd
