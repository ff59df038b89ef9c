#pragma once
// A billboard: each frame after all updates its object faces the way the main camera faces,
// wherever it is on screen. The camera is the main one found when this is created; with none
// then, it does nothing, also once a camera appears later.

#include <cstdint>

#include "platform/camera/camera.h"
#include "platform/core/component.h"

namespace rd {

class LookAtCamera : public Behaviour {
 public:
  Ref<Camera> cameraToLookAt;

  template <class F>
  static void Describe(F& /*f*/) {}

  void OnCreate() override;
  void OnLateFrame() override;

 private:
  // What the last facing was worked out from: while neither the camera nor this object's
  // parent moved, and nothing else turned it, the same rotation would be written again.
  uint64_t camera_version_ = 0;
  uint64_t parent_version_ = 0;
  Quat faced_{0, 0, 0, 0};
};

}  // namespace rd
