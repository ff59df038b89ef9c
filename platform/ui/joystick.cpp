/*
 * Turns a pointer's press, drag and release into a direction. A press fixes the centre and sets
 * held_; Aim measures that point and each later drag against the same centre. Release and
 * deactivation both clear held_ and the direction.
 */
#include "platform/ui/joystick.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/guarded.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/rect_transform.h"

namespace rd {

void Joystick::Aim(Vec2 screen) {
  Vec2 d = (screen - center_) / radius;
  const float len = glm::length(d);
  if (len <= deadZone || len == 0) {
    direction_ = Vec2{0};
    return;
  }
  // With radius 150, a pointer 300 right of the centre gives (2, 0), shortened to (1, 0); 75 right
  // stays (0.5, 0).
  direction_ = len > 1 ? d / len : d;
}

void Joystick::OnPointerPress(Vec2 screen) {
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0)) {  // scene data: this press fails, the game goes on
    log::Errorf("[UI] Joystick on '{}' has radius {}, which must be positive; press ignored",
                object().name(), radius);
    return;
  }
  if (mode == JoystickMode::Floating) {
    center_ = screen;
    // A base that would spill over the screen's edge moves in, so all of it shows.
    const Vec2 size = world().Service<Input>().screenSize();
    // At radius 150 a press at x = 50 on a 1080-wide screen centres the base at 150. The size test
    // keeps clamp's lower bound from passing its upper one.
    for (int axis = 0; axis < 2; ++axis)
      center_[axis] = size[axis] >= 2 * radius ? std::clamp(screen[axis], radius, size[axis] - radius) : size[axis] / 2;
  } else {
    const RectTransform* rt = GetComponent<RectTransform>();
    center_ = rt ? rt->ScreenRect().center() : screen;
  }
  held_ = true;
  Aim(screen);
  RaiseGuarded(*this, "OnPointerDown handler", OnPointerDown);
}

void Joystick::OnPointerDrag(Vec2 screen) {
  // Once deactivation has cleared held_, further moves of the same press change nothing.
  if (held_) Aim(screen);
}

void Joystick::OnPointerRelease(Vec2) {
  if (!held_) return;
  held_ = false;
  direction_ = Vec2{0};
  RaiseGuarded(*this, "OnPointerUp handler", OnPointerUp);
}

void Joystick::OnDeactivate() {
  held_ = false;
  direction_ = Vec2{0};
}

}  // namespace rd
