#pragma once
// A button. A click runs the calls wired in the scene (onClick) in list order, then raises
// OnClicked for listeners added in code. Only an active-and-enabled, interactable button
// clicks; a non-interactable one still takes pointer presses (it is on screen), so a
// button under it does not click either.
//
// Pointer rule: the press must land on the button (it is the topmost target there) and the
// release must fall inside its rect while it is still clickable; sliding off and back on
// before the release still clicks.

#include <string>

#include "platform/core/math.h"
#include "platform/core/wired_event.h"
#include "platform/events/event.h"
#include "platform/ui/pointer_target.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_look.h"

namespace rd {

class Button final : public PointerTarget {
 public:
  bool interactable = true;
  WiredEvent onClick;
  // A button's own look, for a button drawn without an Image and a Text child: its rect
  // filled in `color` (transparent by default: nothing is drawn) and `text` drawn over it.
  // A pressed button draws darker; a non-interactable one greyed.
  Color color{1, 1, 1, 0};
  UiShape shape = UiShape::Rounded;
  float cornerRadius = kDefaultCornerRadius;
  std::string text;
  int fontSize = 48;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  Color textColor = Color::White();

  Event<> OnClicked;

  bool clickable() const { return interactable && isActiveAndEnabled(); }
  // Clicks as a pointer would. False, and nothing happens, when the button is not clickable.
  bool Click();
  bool pressed() const { return pressed_; }

  void OnPointerPress(Vec2 screen) override;
  void OnPointerRelease(Vec2 screen) override;
  void OnDeactivate() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("interactable", &Button::interactable);
    f.Field("onClick", &Button::onClick);
    f.Field("color", &Button::color);
    f.Field("shape", &Button::shape);
    f.Field("cornerRadius", &Button::cornerRadius);
    f.Field("text", &Button::text);
    f.Field("fontSize", &Button::fontSize);
    f.Field("alignment", &Button::alignment);
    f.Field("textColor", &Button::textColor);
  }

 private:
  bool pressed_ = false;
};

}  // namespace rd
