#pragma once
// A hand image that stands where the finger is: each frame both anchors of its rect go to
// the pointer's point in the main camera's viewport, and a press of the pointer in this
// frame fires the animation trigger "OnTap".
//
// It teaches the first tap, so it shows only while it has something to teach: over the start
// panel, and during play on the first level's first sector until the player taps the game.
// Without panels set it shows always. While one of `_coveringPanels` (the settings panel
// over the start panel) is open it hides: what it points at is under that panel. Until the pointer has been seen to move (a phone has no
// pointer before the first touch) it stands at its scene place, pulsing as a finger tapping
// there. Hidden, it turns off its Image and keeps following.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class Animator;
class Camera;
class Image;
class LevelProvider;
class RectTransform;

class Hand : public Behaviour {
 public:
  static const int OnTap;

  Ref<SceneObject> _startPanel;
  Ref<SceneObject> _playPanel;
  Ref<LevelProvider> _levelProvider;
  std::vector<Ref<SceneObject>> _coveringPanels;

  template <class F>
  static void Describe(F& f) {
    f.Field("_startPanel", &Hand::_startPanel);
    f.Field("_playPanel", &Hand::_playPanel);
    f.Field("_levelProvider", &Hand::_levelProvider);
    f.Field("_coveringPanels", &Hand::_coveringPanels);
  }

  void OnCreate() override;
  void OnFrame() override;

  // Whether the hand is drawn this frame.
  bool Showing() const;

 private:
  bool Teaching();

  Ref<Animator> _animator;
  Ref<RectTransform> _rectTransform;
  Ref<Camera> _camera;
  Ref<Image> image_;
  Vec2 restAnchor_{0.5f};
  Vec2 pointerAtCreation_{0};
  bool pointerSeen_ = false;
  bool tapped_ = false;  // the game was tapped since the start panel was last shown
};

}  // namespace rd
