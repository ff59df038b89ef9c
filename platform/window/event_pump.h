#pragma once
// SDL's events into the engine: mouse and touch feed the Input service as the primary
// pointer (a press and release is a tap, dragging moves it, which drives a held joystick);
// keys feed Input by SDL's key names; Escape and closing the window ask the world to quit
// (the launcher then runs the game's quit path); F11 toggles fullscreen; minimising or
// losing focus pauses the clock until the window is back.
//
// Every press, a button's too, goes to Input like a script's tap, so the UI and the game
// share one rule in a window and headless: Input's sampling hands the press to the UI
// system, which clicks the button (or lets an open panel take the press) and marks it as
// over the UI, so the game does not also tap.

#include <cstdint>

#include "platform/core/math.h"

namespace rd {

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

  World& world_;
  Window& window_;
  FrameClock& clock_;
  RumbleBackend* rumble_;
  int64_t finger_ = -1;     // the finger that is the primary pointer, -1 for none
  bool mouseDown_ = false;
  bool minimised_ = false, unfocused_ = false;
};

}  // namespace rd
