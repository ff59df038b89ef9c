#pragma once
// Takes an enemy's launch hits: a collider whose rigid body carries Damaging entering the
// enemy's trigger volume damages the enemy's Health, blasts the free ragdoll bodies near the
// contact, raises the game-wide OnDashed and plays the hit sound and particles. On the
// Health's death it switches the enemy to a ragdoll, takes it out of play and drops its loot.
//
// Nothing is latched: a trigger left enabled after the death (not among
// _deactivateCollidersOnDie) repeats the hit and, the Health being at zero, the death. Only
// the game-wide OnKilled is raised once per enemy, so what counts kills counts each enemy once.

#include <vector>

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class CharacterRagdollDataProvider;
class Collider;
class Health;
class Loot;
class ParticleEffect;
class SceneObject;
class SoundSource;

class EnemyProvider : public Behaviour {
 public:
  // Game-wide: an enemy took a launch hit, lethal or not.
  inline static Event<> OnDashed;
  // Game-wide: an enemy died, announced at its first death only (a sturdy enemy takes
  // several hits, a dead one may be hit again; neither is another kill).
  inline static Event<> OnKilled;
  // This enemy died; carries its object.
  Event<SceneObject&> OnDie;
  Ref<CharacterRagdollDataProvider> ragdollDataProvider;

  // Radius and strength of the blast on "EnemyRagdoll" bodies at a launch hit's contact.
  static constexpr float kBlastRadius = 2;
  static constexpr float kBlastForce = 10;
  static constexpr float kBlastUpwardsModifier = 0.4f;

  template <class F>
  static void Describe(F& f) {
    f.Field("ragdollDataProvider", &EnemyProvider::ragdollDataProvider);
    f.Field("_disableOnDie", &EnemyProvider::_disableOnDie);
    f.Field("_dashVFX", &EnemyProvider::_dashVFX);
    f.Field("_dashSFX", &EnemyProvider::_dashSFX);
    f.Field("_deactivateCollidersOnDie", &EnemyProvider::_deactivateCollidersOnDie);
    f.Field("_enemyLoot", &EnemyProvider::_enemyLoot);
  }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnTriggerEnter(Collider& other) override;

  Health* health() const { return _health.get(); }
  bool killed() const { return killed_; }

 private:
  void OnDied();

  std::vector<Ref<SceneObject>> _disableOnDie;
  Ref<ParticleEffect> _dashVFX;
  Ref<SoundSource> _dashSFX;
  std::vector<Ref<Collider>> _deactivateCollidersOnDie;
  Ref<Loot> _enemyLoot;
  Ref<Health> _health;
  Connection dieConnection_;
  bool killed_ = false;
};

}  // namespace rd
