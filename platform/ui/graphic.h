#pragma once
// Base of the UI elements that draw something tinted: images, raw images and text labels.
// The colour multiplies what is drawn; its alpha fades the element. Images and raw images
// fill their rect in `shape`; a text label draws only its glyphs (its colour is the text's).
//
// A raycast target takes the pointer presses that land on its rect (see ui_system.h): an
// open panel's background keeps them from the buttons under it and from the game. Images
// and raw images are targets unless their scene says otherwise; a text label only reads,
// so it is none by default. A fade or a marker that follows the finger turns it off.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_look.h"

namespace rd {

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  UiShape shape = UiShape::Rect;
  float cornerRadius = kDefaultCornerRadius;  // reference pixels, for UiShape::Rounded
  bool raycastTarget = true;

  // A graphic that takes presses needs the UI system running, as a button does.
  void OnCreate() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("color", &Graphic::color);
    f.Field("shape", &Graphic::shape);
    f.Field("cornerRadius", &Graphic::cornerRadius);
    f.Field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace rd
