#pragma once
// A bar of a Health's hit points against those it had when the bar was created. Its object
// carries the slider it fills when `_slider` is not set.
//
// A bar on a canvas is part of the HUD: it shows only while a level is played. A level brings
// it hidden (its object deactivates itself when created), the play state shows every HUD bar of
// the loaded scenes when play starts and hides them when it stops, so none floats over the
// start or result panels. Hidden, it still follows the hit points. A full bar says nothing, so
// a HUD bar stays hidden during play until the hit points first drop, and stays up from then
// on (for that level). A bar in the world (over a character) belongs to its character and is
// left alone.

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"

namespace rd {

class Health;
class Slider;
class World;

class HealthBarUI : public Behaviour {
 public:
  Ref<Health> _health;
  Ref<Slider> _slider;
  float maxHealthCount = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("_health", &HealthBarUI::_health);
    f.Field("_slider", &HealthBarUI::_slider);
    f.Field(Within("maxHealthCount", 0, 1e6), &HealthBarUI::maxHealthCount);
  }

  void OnCreate() override;

  // Activates or deactivates the bar's object.
  void SetShown(bool shown);
  // SetShown on every HUD bar of the loaded scenes, hidden ones included.
  static void ShowAll(World& world, bool shown);

 private:
  Connection changed_;
  bool shown_ = false;  // shown by play; a bar first shown that way stays up at its creation
  bool hud_ = false;    // on a canvas, set at creation
  bool hurt_ = false;   // the hit points have dropped below those of the creation
};

}  // namespace rd
