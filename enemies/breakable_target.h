#pragma once
// A dash target that is not an enemy (a crate, a barrel): the launched body carrying Damaging
// entering its trigger volume damages the Health on its object, and that death breaks it.
// No game-wide signal, no loot, no blast: only the enemies count as kills. As for enemies,
// nothing is latched, so the scene lists the trigger among _deactivateCollidersOnDie.

#include <vector>

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class Collider;
class Health;
class ParticleEffect;
class SceneObject;
class SoundSource;

class BreakableTarget : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_disableOnDie", &BreakableTarget::_disableOnDie);
    f.Field("_enableOnDie", &BreakableTarget::_enableOnDie);
    f.Field("_deactivateCollidersOnDie", &BreakableTarget::_deactivateCollidersOnDie);
    f.Field("_breakVFX", &BreakableTarget::_breakVFX);
    f.Field("_breakSFX", &BreakableTarget::_breakSFX);
  }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void OnDied();

  std::vector<Ref<SceneObject>> _disableOnDie;  // the whole form
  std::vector<Ref<SceneObject>> _enableOnDie;   // the broken form
  std::vector<Ref<Collider>> _deactivateCollidersOnDie;
  Ref<ParticleEffect> _breakVFX;
  Ref<SoundSource> _breakSFX;
  Ref<Health> _health;
  Connection dieConnection_;
};

}  // namespace rd
