/*
 * Drains SDL's event queue and turns it into calls on the input service, the world, the window,
 * the frame clock and the rumble back end. Mouse and finger share one primary pointer: finger_ and
 * mouseDown_ record which of them holds it, and a press from one is dropped while the other has
 * it.
 */
#include "platform/window/event_pump.h"

#include <SDL.h>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/window/frame_clock.h"
#include "platform/window/rumble_backend.h"
#include "platform/window/window.h"

namespace rd {

// Point (135, 240) in a 540 by 960 window gives (0.25, 0.75). A size of zero counts as 1, so the
// division stays defined.
Vec2 EventPump::Normalise(int x, int y) const {
  int w = 1, h = 1;
  window_.PointSize(w, h);
  return {static_cast<float>(x) / static_cast<float>(w > 0 ? w : 1), 1.0f - static_cast<float>(y) / static_cast<float>(h > 0 ? h : 1)};
}

void EventPump::Poll() {
  SDL_Event e;
  Input& input = world_.Service<Input>();
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: world_.RequestQuit(); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        if (down && !e.key.repeat) {
          if (e.key.keysym.sym == SDLK_ESCAPE) world_.RequestQuit();
          if (e.key.keysym.sym == SDLK_F11) window_.ToggleFullscreen();
        }
        // A held key sends repeats; dropping them queues one down for each physical press.
        if (!e.key.repeat) input.QueueKey(SDL_GetKeyName(e.key.keysym.sym), down);
        break;
      }
      // Touch screens also send emulated mouse events; the finger events are the ones used.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && finger_ < 0) {
          mouseDown_ = true;
          input.QueuePointerDown(Normalise(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        // Tests mouseDown_, so a release is queued only if its press was.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          input.QueuePointerUp(Normalise(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0) input.QueuePointerMove(Normalise(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
        // The first finger keeps the pointer until it lifts. A second one already down does not
        // take over then, as its id was never stored.
        if (finger_ < 0 && !mouseDown_) {
          finger_ = e.tfinger.fingerId;
          // SDL gives finger positions as shares of the window already, so only y needs flipping.
          input.QueuePointerDown({e.tfinger.x, 1 - e.tfinger.y});
        }
        break;
      case SDL_FINGERMOTION:
        if (e.tfinger.fingerId == finger_) input.QueuePointerMove({e.tfinger.x, 1 - e.tfinger.y});
        break;
      case SDL_FINGERUP:
        if (e.tfinger.fingerId == finger_) {
          finger_ = -1;
          input.QueuePointerUp({e.tfinger.x, 1 - e.tfinger.y});
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        if (rumble_) rumble_->Refresh();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: unfocused_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused_ = false; break;
          default: break;
        }
        // Either flag alone keeps the clock paused: a window restored without focus still waits
        // for it.
        clock_.SetPaused(minimised_ || unfocused_);
        break;
      default: break;
    }
  }
}

}  // namespace rd
