#pragma once
// A bar of a Health's hit points against those it had when the bar was created. Its object
// carries the slider it fills when `_slider` is not set.

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class Health;
class Slider;

class HealthBarUI : public Behaviour {
 public:
  Ref<Health> _health;
  Ref<Slider> _slider;
  float maxHealthCount = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("_health", &HealthBarUI::_health);
    f.Field("_slider", &HealthBarUI::_slider);
    f.Field("maxHealthCount", &HealthBarUI::maxHealthCount);
  }

  void OnCreate() override;

 private:
  Connection changed_;
};

}  // namespace rd
