/*
 * Turns haptic requests into a strength for two motors and a length, and sends them both to the
 * host's own vibration and to one open game controller. Refresh picks that controller, at
 * construction and again when devices change.
 */
#include "platform/window/rumble_backend.h"

#include <SDL.h>

#include "platform/window/host.h"

namespace rd {

RumbleBackend::RumbleBackend() {
  // Refresh and the destructor both depend on this flag: without the subsystem no controller is
  // opened and nothing is shut down.
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  Refresh();
}

RumbleBackend::~RumbleBackend() {
  // The controller must be closed before its subsystem quits.
  if (controller_) SDL_GameControllerClose(controller_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void RumbleBackend::Refresh() {
  if (!started_) return;
  // A controller still attached is kept, so plugging in another does not switch the rumble over.
  if (controller_ && SDL_GameControllerGetAttached(controller_)) return;
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i) && (controller_ = SDL_GameControllerOpen(i))) break;
  }
}

void RumbleBackend::Rumble(float low, float high, int ms) {
  // Comes before the controller check, so a device that can vibrate does so without one.
  host::Vibrate(ms);
  if (!controller_) return;
  // Strengths must lie in 0 to 1 to fit 16 bits: 0.25 becomes 16383.
  SDL_GameControllerRumble(controller_, static_cast<Uint16>(low * 0xFFFF), static_cast<Uint16>(high * 0xFFFF),
                           static_cast<Uint32>(ms));
}

void RumbleBackend::Vibrate() { Rumble(0.8f, 0.8f, 400); }

bool RumbleBackend::Play(HapticType type, bool /*rumbleController*/) {
  // Strength of the low and the high motor, and length, per kind of feedback.
  struct Feel {
    float low, high;
    int ms;
  };
  Feel f{};
  switch (type) {
    case HapticType::Selection: f = {0.0f, 0.25f, 30}; break;
    case HapticType::Success: f = {0.3f, 0.6f, 120}; break;
    case HapticType::Warning: f = {0.5f, 0.5f, 160}; break;
    case HapticType::Failure: f = {0.9f, 0.6f, 300}; break;
    case HapticType::LightImpact: f = {0.2f, 0.4f, 40}; break;
    case HapticType::MediumImpact: f = {0.5f, 0.6f, 60}; break;
    case HapticType::HeavyImpact: f = {1.0f, 0.8f, 90}; break;
    case HapticType::RigidImpact: f = {0.3f, 1.0f, 35}; break;
    case HapticType::SoftImpact: f = {0.6f, 0.2f, 80}; break;
    // Returns before Rumble, so a rumble already running is left alone.
    case HapticType::None: return true;
  }
  Rumble(f.low, f.high, f.ms);
  return true;
}

}  // namespace rd
