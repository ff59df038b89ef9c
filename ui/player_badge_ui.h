#pragma once
// Keeps a HUD badge beside the player on screen: each frame after the cameras have moved, both
// anchors of its rect go to the main camera's viewport point of the player's position plus
// `_worldOffset`; the rect's anchored position (scene data) then sets it off to the side, so
// it stands next to the player's body and never over the way ahead. Without a player it stays
// where it is.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class Camera;
class RectTransform;

class PlayerBadgeUI : public Behaviour {
 public:
  Vec3 _worldOffset{0, 1, 0};

  template <class F>
  static void Describe(F& f) {
    f.Field("_worldOffset", &PlayerBadgeUI::_worldOffset);
  }

  void OnActivate() override;
  void OnLateFrame() override;

 private:
  void Place();
  Ref<Camera> camera_;
};

}  // namespace rd
