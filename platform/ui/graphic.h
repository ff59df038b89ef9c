#pragma once
// Base of the UI elements that draw something tinted: images, raw images and text labels.
// The colour multiplies what is drawn; its alpha fades the element.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class Graphic : public Behaviour {
 public:
  Color color = Color::White();

  template <class F>
  static void Describe(F& f) {
    f.Field("color", &Graphic::color);
  }
};

}  // namespace rd
