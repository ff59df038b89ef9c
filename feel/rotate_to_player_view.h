#pragma once
// Turns its virtual camera, each frame after all updates, to the heading (yaw) of the camera's
// follow target while keeping the camera's own pitch and no roll: smoothly, by at most
// _alignSmooth degrees per second of game time (slow motion slows it), or at once. While
// the target's sling stick is held the camera keeps its heading, and turns after the launch.

#include "platform/camera/virtual_camera.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class RotateToPlayerView : public Behaviour {
 public:
  float _alignSmooth = 40;  // degrees per second of game time
  Ref<VirtualCamera> _camera;      // the virtual camera on this object, found when created
  Ref<Transform> _selfTransform;   // this object's transform, found when created
  bool _rotateImmediately = false;

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("_alignSmooth", 0, 1e5), &RotateToPlayerView::_alignSmooth);
    f.Field("_rotateImmediately", &RotateToPlayerView::_rotateImmediately);
  }

  void RotateImmediately(bool value) { _rotateImmediately = value; }

  void OnCreate() override;
  void OnLateFrame() override;
};

}  // namespace rd
