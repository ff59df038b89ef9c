#include "ui/health_bar_ui.h"

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/ui/slider.h"
#include "player/health.h"

namespace rd {

void HealthBarUI::OnCreate() {
  Health& health = RequireReference(_health, *this, "_health");
  changed_ = health.OnHealthChange.Subscribe([this](float hp) {
    RequireReference(_slider, *this, "_slider").SetValue(hp / maxHealthCount);
  });
  if (!_slider) _slider = GetComponent<Slider>();
  maxHealthCount = health.HP();
  RequireReference(_slider, *this, "_slider").SetValue(1);
}

}  // namespace rd
