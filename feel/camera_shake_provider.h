#pragma once
// One camera shake for every launch hit on an enemy, lethal or not, while active. Running
// shakes are left to the shake service, which sums them.

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class CameraShakeProvider : public Behaviour {
 public:
  float magnitude = 2;
  float roughness = 2;
  float fadeInTime = 0.1f;  // real seconds to full strength
  float fadeOutTime = 1;    // real seconds to die away

  template <class F>
  static void Describe(F& f) {
    f.Field("magnitude", &CameraShakeProvider::magnitude);
    f.Field("roughness", &CameraShakeProvider::roughness);
    f.Field("fadeInTime", &CameraShakeProvider::fadeInTime);
    f.Field("fadeOutTime", &CameraShakeProvider::fadeOutTime);
  }

  void Shake();

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  Connection _onDashed;
};

}  // namespace rd
