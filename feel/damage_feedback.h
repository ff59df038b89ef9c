#pragma once
// What the player feels when it is hurt: a red flash at the edges of the screen, a short
// camera shake and a vibration (this last one only while the saved vibration switch is on).
// It sits on the full-screen vignette object; the graphics below that object are the
// vignette, each faded from nothing to its own alpha at the peak of a flash.
//
// It follows whichever player the level placed last (PlayerProvider::playerTransform), so it
// needs no reference into a level scene: when the placed player changes it moves its one
// subscription to the new player's Health. A loss of hit points flashes; healing does not.
// The flash runs on real time, so the slow motion of a death does not freeze it red.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"
#include "platform/haptics/haptic_type.h"

namespace rd {

class Graphic;
class Health;
class SaveData;
class Transform;

class DamageFeedback : public Behaviour {
 public:
  Ref<SaveData> _saveData;
  float _flashInTime = 0.04f;   // real seconds to full red
  float _flashOutTime = 0.45f;  // real seconds back to clear
  float magnitude = 3;          // of the shake
  float roughness = 8;
  float fadeInTime = 0.02f;
  float fadeOutTime = 0.3f;
  HapticType _haptic = HapticType::HeavyImpact;

  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &DamageFeedback::_saveData);
    f.Field(Within("_flashInTime", 0, 10), &DamageFeedback::_flashInTime);
    f.Field(Within("_flashOutTime", 0.01, 10), &DamageFeedback::_flashOutTime);
    f.Field(Within("magnitude", 0, 1000), &DamageFeedback::magnitude);
    f.Field(Within("roughness", 0, 1000), &DamageFeedback::roughness);
    f.Field(Within("fadeInTime", 0, 60), &DamageFeedback::fadeInTime);
    f.Field(Within("fadeOutTime", 0, 60), &DamageFeedback::fadeOutTime);
    f.Field("_haptic", &DamageFeedback::_haptic);
  }

  // The flash, the shake and the vibration of one hit.
  void Feel();
  // 0 when clear, 1 at the peak of a flash.
  float Intensity() const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  void Follow(Transform* player);
  void OnHealthChange(float hp);
  void Paint(float intensity);

  struct Layer {
    Ref<Graphic> graphic;
    float alpha = 0;
  };
  std::vector<Layer> layers_;
  Ref<Transform> followed_;
  Ref<Health> health_;
  Connection healthChange_;
  float lastHp_ = 0;
  double flashStart_ = -1;  // real time of the last hit; negative before the first
  float painted_ = -1;
};

}  // namespace rd
