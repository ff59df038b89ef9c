/*
 * Links one Health to one slider: OnCreate subscribes to hit point changes, takes the current
 * points as the full value and hides a HUD bar. Visibility depends on `shown_`, set by play, and
 * `hurt_`, set by the first drop.
 */
#include "ui/health_bar_ui.h"

#include <vector>

#include "levels/required_reference.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "player/health.h"

namespace rd {

void HealthBarUI::OnCreate() {
  Health& health = RequireReference(_health, *this, "_health");
  changed_ = health.OnHealthChange.Subscribe([this](float hp) {
    RequireReference(_slider, *this, "_slider").SetValue(hp / maxHealthCount);
    // Latches once: from 100 to 75 the slider gets 0.75 and `hurt_` stays set, so a drop while
    // hidden still counts at the next SetShown(true).
    if (hud_ && !hurt_ && hp < maxHealthCount) {
      hurt_ = true;
      if (shown_) object().SetActive(true);
    }
  });
  if (!_slider) _slider = GetComponent<Slider>();
  maxHealthCount = health.HP();
  RequireReference(_slider, *this, "_slider").SetValue(1);
  hud_ = Canvas::Of(object()) != nullptr;
  if (hud_ && !shown_) object().SetActive(false);
}

void HealthBarUI::SetShown(bool shown) {
  shown_ = shown;
  object().SetActive(shown && (hurt_ || !hud_));
}

void HealthBarUI::ShowAll(World& world, bool shown) {
  std::vector<HealthBarUI*> bars;
  for (const auto& scene : world.scenes())
    for (const auto& root : scene->roots()) root->GetComponentsInChildren(bars, /*includeInactive=*/true);
  for (HealthBarUI* bar : bars)
    if (bar->hud_) bar->SetShown(shown);
}

}  // namespace rd
