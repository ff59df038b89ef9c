/*
 * Scales a fill object along x to follow a slider's normalized value. Each update starts from the
 * scale and position saved at creation, so changes do not accumulate.
 */
#include "player/health_bar_fill.h"

#include <algorithm>

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/ui/slider.h"

namespace rd {

void HealthBarFill::OnCreate() {
  const Transform& fill = RequireReference(_fill, *this, "_fill").transform();
  fullScale_ = fill.localScale();
  fullPosition_ = fill.localPosition();
}

void HealthBarFill::OnActivate() {
  Slider& slider = RequireReference(_slider, *this, "_slider");
  changed_ = slider.onValueChanged.Subscribe([this](float) { Show(_slider->normalizedValue()); });
  // The slider may have moved while this was unsubscribed, so the current value is drawn at once.
  Show(slider.normalizedValue());
}

void HealthBarFill::OnDeactivate() { changed_.Disconnect(); }

void HealthBarFill::Show(float normalized) {
  SceneObject& fillObject = RequireReference(_fill, *this, "_fill");
  const float n = std::clamp(normalized, 0.0f, 1.0f);
  // An empty bar hides its fill rather than draw a box flattened to nothing.
  fillObject.SetActive(n > 0);
  if (n <= 0) return;
  Transform& fill = fillObject.transform();
  Vec3 scale = fullScale_;
  scale.x *= n;
  Vec3 position = fullPosition_;
  // Moves the centre back by half the lost width to hold the left edge: for a one-unit-wide fill
  // at scale 2, a value of 0.25 shifts it by 0.75.
  position.x -= fullScale_.x * (1 - n) * 0.5f;
  fill.SetLocalScale(scale);
  fill.SetLocalPosition(position);
}

}  // namespace rd
