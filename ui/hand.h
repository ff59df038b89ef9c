#pragma once
// A hand image that stands where the finger is: each frame both anchors of its rect go to
// the pointer's point in the main camera's viewport, and a press of the pointer in this
// frame fires the animation trigger "OnTap".

#include "platform/core/component.h"

namespace rd {

class Animator;
class Camera;
class RectTransform;

class Hand : public Behaviour {
 public:
  static const int OnTap;

  template <class F>
  static void Describe(F&) {}

  void OnCreate() override;
  void OnFrame() override;

 private:
  Ref<Animator> _animator;
  Ref<RectTransform> _rectTransform;
  Ref<Camera> _camera;
};

}  // namespace rd
