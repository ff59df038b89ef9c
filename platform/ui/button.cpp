#include "platform/ui/button.h"

#include "platform/core/guarded.h"
#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace rd {

bool Button::Click() {
  if (!clickable()) return false;
  // Wired calls and listeners each fail alone (logged); the click itself still counts.
  onClick.Invoke();
  RaiseGuarded(*this, "OnClicked handler", OnClicked);
  return true;
}

void Button::OnPointerPress(Vec2) { pressed_ = clickable(); }

void Button::OnPointerRelease(Vec2 screen) {
  if (!pressed_) return;
  pressed_ = false;
  const RectTransform* rt = GetComponent<RectTransform>();
  if (rt && rt->ScreenRect().Contains(screen)) Click();
}

void Button::OnDeactivate() { pressed_ = false; }

}  // namespace rd
