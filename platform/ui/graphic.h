#pragma once
// Base of the UI elements that draw something tinted: images, raw images and text labels.
// The colour multiplies what is drawn; its alpha fades the element. Images and raw images
// fill their rect in `shape`; a text label draws only its glyphs (its colour is the text's).

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_look.h"

namespace rd {

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  UiShape shape = UiShape::Rect;
  float cornerRadius = kDefaultCornerRadius;  // reference pixels, for UiShape::Rounded

  template <class F>
  static void Describe(F& f) {
    f.Field("color", &Graphic::color);
    f.Field("shape", &Graphic::shape);
    f.Field("cornerRadius", &Graphic::cornerRadius);
  }
};

}  // namespace rd
