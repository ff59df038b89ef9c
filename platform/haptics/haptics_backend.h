#pragma once
// What renders haptic requests on a device. The front end plugs one in (the desktop build:
// rumble of an open game controller); without one, requests are only recorded.

#include "platform/haptics/haptic_type.h"

namespace rd {

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  virtual void Vibrate() = 0;
  // False when the device cannot render typed haptics; the service then falls back to a
  // plain vibration if the request asked for it. Never called with HapticType::None.
  virtual bool Play(HapticType type, bool rumbleController) = 0;
};

}  // namespace rd
