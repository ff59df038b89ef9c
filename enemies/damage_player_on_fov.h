#pragma once
// Hurts the first body a vision cone sees, at most once per `_delayDamage` seconds of game
// time, and plays an effect on each damage. A dead Health (no hit points left) is not hurt
// again: one death, one loss.

#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class FieldOfView;
class ParticleEffect;

class DamagePlayerOnFov : public Behaviour {
 public:
  Ref<FieldOfView> _fov;
  float _delayDamage = 1;
  float _damage = 0;
  Ref<ParticleEffect> _damageVFX;
  double _lastTimeDamage = 0;  // game time of the last damage

  template <class F>
  static void Describe(F& f) {
    f.Field("_fov", &DamagePlayerOnFov::_fov);
    f.Field(Within("_delayDamage", 0, 3600), &DamagePlayerOnFov::_delayDamage);
    f.Field(Within("_damage", 0, 1e6), &DamagePlayerOnFov::_damage);
    f.Field("_damageVFX", &DamagePlayerOnFov::_damageVFX);
  }

  void OnFrame() override;
};

}  // namespace rd
