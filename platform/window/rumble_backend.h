#pragma once
// Haptics on a desktop: rumble of the first attached game controller. Without one every
// request does nothing (and no error); a controller plugged in later is picked up.

#include <memory>

#include "platform/haptics/haptics_backend.h"

struct _SDL_GameController;

namespace rd {

class RumbleBackend final : public HapticsBackend {
 public:
  RumbleBackend();
  ~RumbleBackend() override;

  void Vibrate() override;
  bool Play(HapticType type, bool rumbleController) override;
  // Call on SDL controller add/remove events.
  void Refresh();
  bool hasController() const { return controller_ != nullptr; }

 private:
  void Rumble(float low, float high, int ms);
  _SDL_GameController* controller_ = nullptr;
  bool started_ = false;
};

}  // namespace rd
