#pragma once
// The camera rig of the main scene: acts on every virtual camera of the rig at once (follow
// target, follow damping) and switches the one view-turning component between smooth and
// immediate turning. The game flow and the sector transition drive it.

#include <span>
#include <vector>

#include "feel/rotate_to_player_view.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class CameraSelector : public Behaviour {
 public:
  Ref<RotateToPlayerView> _rotateToPlayer;
  std::vector<Ref<VirtualCamera>> cameras;
  // Seconds (per axis) the framing bodies lag behind while damping is on.
  float cameraFollowDamping = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("_rotateToPlayer", &CameraSelector::_rotateToPlayer);
    f.Field("cameras", &CameraSelector::cameras);
    f.Field(Within("cameraFollowDamping", 0, 100), &CameraSelector::cameraFollowDamping);
  }

  // The cameras of the rig, in array order; an element may read empty (a scene fault).
  std::span<const Ref<VirtualCamera>> Cameras() const { return cameras; }

  void RotateToPlayerViewImmediately(bool value);
  // Damping 0 on every axis of every camera: a moved target jumps into frame at once.
  void DisableDamping();
  void EnableDamping();
  void SetupFollowTarget(Transform& followTarget);

 private:
  // An empty element fails the operation at that camera (after the ones before it).
  void SetDamping(float damping, const char* operation);
};

}  // namespace rd
