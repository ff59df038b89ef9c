#pragma once
// A row of `count` small icons from the left of its rect, vertically centred: the first `lit`
// in `color`, the rest in `restColor`. A counter of things shows them as things, not as a
// fraction. Icons that would not fit in the rect are left out (the row never spills over
// what lies beside it).

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/ui/ui_look.h"

namespace rd {

class IconRow final : public Behaviour {
 public:
  int32_t count = 0;
  int32_t lit = 0;
  UiShape shape = UiShape::Circle;
  Color color = Color::White();
  Color restColor{1, 1, 1, 0.3f};
  float iconSize = 48;  // reference pixels, width and height of one icon
  float spacing = 10;   // reference pixels between two icons

  // How many icons are drawn in a rect `width` reference pixels wide.
  int32_t Fitting(float width) const;

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("count", 0, 1000), &IconRow::count);
    f.Field(Within("lit", 0, 1000), &IconRow::lit);
    f.Field("shape", &IconRow::shape);
    f.Field("color", &IconRow::color);
    f.Field("restColor", &IconRow::restColor);
    f.Field(Within("iconSize", 1, 1000), &IconRow::iconSize);
    f.Field(Within("spacing", 0, 1000), &IconRow::spacing);
  }
};

}  // namespace rd
