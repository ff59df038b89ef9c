#include "ui/hand.h"

#include "levels/required_reference.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"

namespace rd {

const int Hand::OnTap = Animator::StringToHash("OnTap");

void Hand::OnCreate() {
  _animator = GetComponent<Animator>();
  _rectTransform = GetComponent<RectTransform>();
  _camera = Camera::Main(world());
}

void Hand::OnFrame() {
  const Input& input = world().Service<Input>();
  // The main camera may come to life after the hand (scene order); look again until found.
  if (!_camera) _camera = Camera::Main(world());
  const Camera& camera = RequireReference(_camera, *this, "_camera");
  const Vec2 pointer = input.pointerPosition();
  const Vec3 viewport = camera.ScreenToViewportPoint(Vec3(pointer, 0));
  RectTransform& rect = RequireReference(_rectTransform, *this, "_rectTransform");
  rect.anchorMin = Vec2(viewport.x, viewport.y);
  rect.anchorMax = Vec2(viewport.x, viewport.y);
  if (input.pointerPressed()) RequireReference(_animator, *this, "_animator").SetTrigger(OnTap);
}

}  // namespace rd
