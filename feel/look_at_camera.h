#pragma once
// A billboard: each frame after all updates its object faces the way the main camera faces,
// wherever it is on screen. The camera is the main one found when this is created; with none
// then, it does nothing, also once a camera appears later.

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
};

}  // namespace rd
