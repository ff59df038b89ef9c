#pragma once
// The on-screen joystick. Its rect is where a press grabs it. A fixed stick is centred on
// its rect; a floating stick is centred where the press lands, moved in just enough for the
// whole base to lie on the screen (a screen narrower than the base centres it). While held,
// the direction is (pointer - centre) / radius, shortened to length 1 beyond the radius and
// zero at or inside the dead zone, so its length runs from 0 to 1.
//
// Order contract: OnPointerDown is raised after the press has set the direction (zero for a
// floating stick whose base fits where it is pressed); on release the direction is reset to
// zero BEFORE OnPointerUp is raised, so a listener reading it there sees zero. Deactivation while held resets the stick
// silently: no OnPointerUp. A radius that is not positive (bad scene data) is logged and
// the press ignored.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/events/event.h"
#include "platform/ui/pointer_target.h"

namespace rd {

enum class JoystickMode : int32_t { Fixed, Floating };

class Joystick final : public PointerTarget {
 public:
  JoystickMode mode = JoystickMode::Fixed;
  float radius = 150;   // screen pixels of full deflection
  float deadZone = 0;   // fraction of the radius that reads as zero

  Vec2 direction() const { return direction_; }
  float horizontal() const { return direction_.x; }
  float vertical() const { return direction_.y; }
  bool held() const { return held_; }
  // The stick's centre while held (pixels); the handle is drawn at centre + direction * radius.
  Vec2 center() const { return center_; }

  Event<> OnPointerDown;
  Event<> OnPointerUp;

  void OnPointerPress(Vec2 screen) override;
  void OnPointerDrag(Vec2 screen) override;
  void OnPointerRelease(Vec2 screen) override;
  void OnDeactivate() override;
  // The stick lies under the play area of every level, so a press on it is the game's tap too.
  bool sharesPressWithGame() const override { return true; }

  template <class F>
  static void Describe(F& f) {
    f.Field("mode", &Joystick::mode);
    f.Field("radius", &Joystick::radius);
    f.Field("deadZone", &Joystick::deadZone);
  }

 private:
  void Aim(Vec2 screen);
  Vec2 direction_{0};
  Vec2 center_{0};
  bool held_ = false;
};

}  // namespace rd

namespace rd::json {
template <class E>
struct EnumNames;
template <>
struct EnumNames<JoystickMode> {
  static constexpr std::array<std::pair<JoystickMode, std::string_view>, 2> values{
      {{JoystickMode::Fixed, "Fixed"}, {JoystickMode::Floating, "Floating"}}};
};
}  // namespace rd::json
