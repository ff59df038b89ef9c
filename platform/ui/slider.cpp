#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/guarded.h"

namespace rd {

float Slider::Constrain(float v) const {
  const float lo = std::min(min_value_, max_value_);
  const float hi = std::max(min_value_, max_value_);
  v = std::clamp(v, lo, hi);
  // nearbyint follows the default rounding mode, to nearest with halves to even; a rounded
  // value can leave a fractional range, so it is clamped again.
  if (whole_numbers_) v = std::clamp(std::nearbyint(v), lo, hi);
  return v;
}

float Slider::normalizedValue() const {
  if (min_value_ == max_value_) return 0;
  return (value() - min_value_) / (max_value_ - min_value_);
}

void Slider::Store(float v, float before, bool notify) {
  value_ = Constrain(v);
  if (notify && value_ != before) RaiseGuarded(*this, "onValueChanged handler", onValueChanged, value_);
}

void Slider::SetMinValue(float v) {
  const float before = value();
  min_value_ = v;
  Store(value_, before, true);
}
void Slider::SetMaxValue(float v) {
  const float before = value();
  max_value_ = v;
  Store(value_, before, true);
}
void Slider::SetWholeNumbers(bool on) {
  const float before = value();
  whole_numbers_ = on;
  Store(value_, before, true);
}
void Slider::SetValue(float v) { Store(v, value(), true); }
void Slider::SetValueWithoutNotify(float v) { Store(v, value(), false); }
void Slider::SetNormalizedValue(float t) { SetValue(min_value_ + (max_value_ - min_value_) * t); }

}  // namespace rd
