#pragma once
// One camera shake for every launch hit on an enemy, lethal or not, while active. Running
// shakes are left to the shake service, which sums them.

#include "platform/core/component.h"
#include "platform/core/describe.h"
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
    f.Field(Within("magnitude", 0, 1000), &CameraShakeProvider::magnitude);
    f.Field(Within("roughness", 0, 1000), &CameraShakeProvider::roughness);
    f.Field(Within("fadeInTime", 0, 60), &CameraShakeProvider::fadeInTime);
    f.Field(Within("fadeOutTime", 0, 60), &CameraShakeProvider::fadeOutTime);
  }

  void Shake();

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  Connection _onDashed;
};

}  // namespace rd
