/*
 * Each frame places the hand, fires the tap trigger on a press, and then decides whether its Image
 * is drawn. Placement switches for good from the resting pulse to the pointer once that has moved
 * or pressed. Visibility comes from the panels, the level and whether the game was tapped.
 */
#include "ui/hand.h"

#include <cmath>

#include "levels/level_provider.h"
#include "levels/required_reference.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace rd {

const int Hand::OnTap = Animator::StringToHash("OnTap");

void Hand::OnCreate() {
  _animator = GetComponent<Animator>();
  _rectTransform = GetComponent<RectTransform>();
  _camera = Camera::Main(world());
  image_ = GetComponent<Image>();
  if (_rectTransform) restAnchor_ = _rectTransform->anchorMin;
  // The baseline for noticing the first movement.
  pointerAtCreation_ = world().Service<Input>().pointerNormalized();
}

bool Hand::Teaching() {
  // Checked first, so a press made while a covering panel is open does not count as the game's
  // tap.
  for (const Ref<SceneObject>& panel : _coveringPanels)
    if (panel && panel->activeInHierarchy()) return false;
  const bool onStart = _startPanel && _startPanel->activeInHierarchy();
  const bool playing = _playPanel && _playPanel->activeInHierarchy();
  if (!_startPanel && !_playPanel) return true;
  if (onStart) {
    // Showing the start panel again rearms the lesson for the next play.
    tapped_ = false;
    return true;
  }
  if (!playing || tapped_) return false;
  // The tap that ends the lesson hides the hand in the same frame.
  if (world().Service<Input>().pointerPressedOnGame()) {
    tapped_ = true;
    return false;
  }
  const LevelProvider* level = _levelProvider.get();
  return level && level->LevelSectorsProvider() && level->Level() == 1 && level->Step() == 1;
}

bool Hand::Showing() const { return image_ && image_->enabled(); }

void Hand::OnFrame() {
  const Input& input = world().Service<Input>();
  // The main camera may come to life after the hand (scene order); look again until found.
  if (!_camera) _camera = Camera::Main(world());
  const Camera& camera = RequireReference(_camera, *this, "_camera");
  RectTransform& rect = RequireReference(_rectTransform, *this, "_rectTransform");
  pointerSeen_ = pointerSeen_ || input.pointerPressed() || input.pointerNormalized() != pointerAtCreation_;
  if (pointerSeen_) {
    const Vec2 pointer = input.pointerPosition();
    const Vec3 viewport = camera.ScreenToViewportPoint(Vec3(pointer, 0));
    rect.anchorMin = Vec2(viewport.x, viewport.y);
    rect.anchorMax = Vec2(viewport.x, viewport.y);
  } else {
    // A finger tapping at the rest place: a short dip, about once a second.
    const float phase = static_cast<float>(std::fmod(world().clock().realTime, 0.9));
    // Half a sine wave in the first 0.25 s of each 0.9 s: at phase 0.125 the dip is deepest, 0.012
    // of the parent's height.
    const float dip = phase < 0.25f ? std::sin(phase / 0.25f * 3.14159265f) * 0.012f : 0.0f;
    rect.anchorMin = rect.anchorMax = restAnchor_ - Vec2(0, dip);
  }
  if (input.pointerPressed()) RequireReference(_animator, *this, "_animator").SetTrigger(OnTap);
  // Teaching also updates tapped_, so without an Image taps are not recorded.
  if (Image* image = image_.get()) image->set_enabled(Teaching());
}

}  // namespace rd
