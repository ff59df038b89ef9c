#pragma once
// A value between a minimum and a maximum, shown as a filled bar.
//
// The value always lies between minValue and maxValue (either may be the larger; the
// range is the span between them) and, with wholeNumbers, is rounded to the nearest
// integer, halfway to even. Every setter keeps that true: changing a bound or the flag
// re-constrains the value. onValueChanged is raised with the new value whenever the
// constrained value changes, and only then (SetValueWithoutNotify never raises it).
// A value read from a scene file outside the range reads back constrained.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/events/event.h"
#include "platform/ui/ui_look.h"

namespace rd {

class Slider final : public Behaviour {
 public:
  float minValue() const { return min_value_; }
  float maxValue() const { return max_value_; }
  bool wholeNumbers() const { return whole_numbers_; }
  float value() const { return Constrain(value_); }
  // 0 at minValue, 1 at maxValue; 0 when the two are equal.
  float normalizedValue() const;

  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t);

  Event<float> onValueChanged;

  // Look: the bar's background over the whole rect, the fill from the left up to the value.
  Color color{1, 0.8f, 0.2f, 1};  // the fill
  Color backgroundColor{0, 0, 0, 0.35f};
  UiShape shape = UiShape::Rounded;
  float cornerRadius = kDefaultCornerRadius;

  template <class F>
  static void Describe(F& f) {
    f.Field("minValue", &Slider::min_value_);
    f.Field("maxValue", &Slider::max_value_);
    f.Field("wholeNumbers", &Slider::whole_numbers_);
    f.Field("value", &Slider::value_);
    f.Field("color", &Slider::color);
    f.Field("backgroundColor", &Slider::backgroundColor);
    f.Field("shape", &Slider::shape);
    f.Field("cornerRadius", &Slider::cornerRadius);
  }

 private:
  float Constrain(float v) const;
  // Stores `v` constrained and raises onValueChanged if the shown value moved from `before`.
  void Store(float v, float before, bool notify);

  float min_value_ = 0;
  float max_value_ = 1;
  bool whole_numbers_ = false;
  float value_ = 0;
};

}  // namespace rd
