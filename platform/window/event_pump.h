#pragma once
// SDL's events into the engine: mouse and touch feed the Input service as the primary
// pointer (a press and release is a tap, dragging moves it, which drives a held joystick);
// keys feed Input by SDL's key names; Escape and closing the window ask the world to quit
// (the launcher then runs the game's quit path); F11 toggles fullscreen; minimising or
// losing focus pauses the clock until the window is back.
//
// Buttons: a press that lands on a button goes to that button alone and never reaches
// Input, so clicking "start" does not also tap the game; the release clicks it by the
// button's own rule (inside its rect, still clickable), between frames, as a script's
// "press" does. Presses elsewhere (a joystick included) go to Input, whose sampling hands
// them to the UI system as usual.

#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace rd {

class Button;
class FrameClock;
class RumbleBackend;
class Window;
class World;

class EventPump {
 public:
  EventPump(World& world, Window& window, FrameClock& clock, RumbleBackend* rumble)
      : world_(world), window_(window), clock_(clock), rumble_(rumble) {}

  // Drains the queue. Call once per frame, before World::Step.
  void Poll();

 private:
  // A window point (origin top-left) as a normalised screen point (origin bottom-left).
  Vec2 Normalise(int x, int y) const;
  void Down(Vec2 normalised);
  void Move(Vec2 normalised);
  void Up(Vec2 normalised);

  World& world_;
  Window& window_;
  FrameClock& clock_;
  RumbleBackend* rumble_;
  Ref<Button> button_;      // the button holding the pointer, if a press landed on one
  int64_t finger_ = -1;     // the finger that is the primary pointer, -1 for none
  bool mouseDown_ = false;
  bool minimised_ = false, unfocused_ = false;
};

}  // namespace rd
