#pragma once
// A UI element that takes the primary pointer: buttons and the on-screen joystick. The UI
// system sends a press to the topmost active-and-enabled target whose screen rect holds
// the press point (see ui_system.h for the ranking), then that target alone gets the
// pointer's moves and its release, wherever they happen.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class PointerTarget : public Behaviour {
 public:
  // Points are screen pixels, origin bottom-left.
  virtual void OnPointerPress(Vec2 screen) = 0;
  virtual void OnPointerDrag(Vec2 /*screen*/) {}
  virtual void OnPointerRelease(Vec2 screen) = 0;
  // A press a target takes is the UI's alone, unless the target is a control of the game
  // itself (the on-screen joystick): then the game sees it as a tap as well.
  virtual bool sharesPressWithGame() const { return false; }

  // Makes sure the world's UI system runs, so a scene with buttons reacts to the pointer
  // without anyone asking for the service. An override must call it.
  void OnCreate() override;
};

}  // namespace rd
