/*
 * Hit signals raise the count and refill the timer, while OnFrame drains it and ends the combo.
 * The signal is heard only between activation and deactivation.
 */
#include "ui/combo_ui.h"

#include <string>

#include "enemies/enemy_provider.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace rd {

void ComboUI::OnActivate() {
  dashed_ = EnemyProvider::OnDashed.Subscribe([this] { OnDashed(); });
}

void ComboUI::OnDeactivate() { dashed_.Disconnect(); }

void ComboUI::OnDashed() {
  log::Info("Slider handled Dash");
  Slider& slider = RequireReference(_timerSlider, *this, "_timerSlider");
  Text& text = RequireReference(_comboText, *this, "_comboText");
  // The end of a combo switches both objects off, so each hit has to bring them back.
  slider.object().SetActive(true);
  text.object().SetActive(true);
  ++_combo;
  _timer = 0;
  text.text = std::to_string(_combo);
  // Each hit pops the badge: it jumps larger and settles back, on real time as slow motion
  // starts with the hit.
  if (_popScale > 1) {
    Transform& badge = text.transform();
    // The running pop is stopped first, or two tweens would write the same scale.
    pop_.Kill();
    badge.SetLocalScale(Vec3(_popScale, _popScale, 1));
    pop_ = Tweens(world()).Scale(badge, Vec3(1), 0.3f).SetEase(Ease::OutBack).SetUnscaled(true);
  }
}

void ComboUI::OnFrame() {
  if (_combo == 0) return;
  Slider& slider = RequireReference(_timerSlider, *this, "_timerSlider");
  _timer += world().clock().frameStep;
  // With a reset time of 2 s, half a second after a hit the bar stands at 0.75.
  slider.SetValue(1 - _timer / _resetComboTime);
  if (_timer > _resetComboTime) {
    _combo = 0;
    _timer = 0;
    slider.object().SetActive(false);
    RequireReference(_comboText, *this, "_comboText").object().SetActive(false);
  }
}

}  // namespace rd
