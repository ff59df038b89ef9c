#pragma once
// Delivers the primary pointer to the UI and clicks buttons for scripts. A World service:
// world.Service<UiSystem>(); every button or joystick creates it when it is created.
//
// Timing: the UI system listens to Input::OnSampled, so in every frame it dispatches right
// after the Input service has sampled (Phase::Input), before any OnFrame. It replays that
// frame's pointer events in order, so a press and a release in one frame still click.
// Input is not consumed, but a press that lands on the UI is marked so (Input::
// pointerOverUi): play code reads Input::pointerPressedOnGame and never sees it as a tap.
//
// Hit rule: a press lands on the topmost of the active-and-enabled pointer targets (buttons,
// joysticks) and raycast-target graphics (an open panel's image) whose screen rect holds
// the point and which belong to an enabled Canvas. Topmost = highest sortingOrder of the
// element's nearest canvas, then the latest in search order (scene order, then depth
// first, parents before children, then component order), which is the order of drawing.
// Elements without a RectTransform or outside any canvas are not hit. A graphic hands the
// press to the nearest active-and-enabled target on its object or above it (a button's own
// image); with none, the press stops there: the panel takes it and nothing under it sees
// it. That target alone receives the moves and the release that follow. A press on the UI
// is the game's too only when its target says so (the joystick: sharesPressWithGame).

#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/events/event.h"
#include "platform/input/input.h"

namespace rd {

class Button;
class PointerTarget;
class World;

class UiSystem {
 public:
  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // Headless clicks (scripts, bots): the same as Button::Click.
  bool Click(Button& button);
  // The first clickable button in search order whose onClick calls operation `op`.
  Button* FindButtonBoundTo(std::string_view op) const;
  // The first clickable button in search order whose object is named `objectName`.
  Button* FindButtonNamed(std::string_view objectName) const;
  // A script's "press NAME": clicks the button bound to operation NAME, else the one whose
  // object is named NAME. False when there is none.
  bool Press(std::string_view name);

  struct Hit {
    PointerTarget* target = nullptr;  // what receives the press, or null
    bool overUi = false;              // the press is the UI's: the game does not see it
  };
  // Where a press at `screen` (pixels) lands.
  Hit Raycast(Vec2 screen) const;
  // The target a press at `screen` would reach, or null.
  PointerTarget* HitTest(Vec2 screen) const { return Raycast(screen).target; }
  // The target holding the pointer since its press, or null.
  PointerTarget* pressedTarget() const { return pressed_.get(); }

 private:
  void Dispatch();

  World& world_;
  Input& input_;
  Connection sampled_;
  Ref<PointerTarget> pressed_;
  std::vector<PointerEvent> replay_;  // Dispatch's buffer, kept between frames
};

}  // namespace rd
