#pragma once
// The dash player's facade for the game flow, the player placement and the sector
// transition; it also handles the player's death and raises the game-wide dash signals.
//
// A sling player carries one too, with its dash control (the DashBehaviour) disabled, so the
// flow can place it, protect it and carry it between sectors. Such a player never dashes at a
// target, and its death is the sling player's: the SlingPlayerProvider reacts first and raises
// its own signal; this facade then only hides and stops what is its own, without OnPlayerDied.

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/events/event.h"
#include "platform/tween/tween.h"

namespace rd {

class CharacterRagdollDataProvider;
class Collider;
class DashBehaviour;
class DrawNearObjectConnection;
class Health;
class ParticleEffect;
class Rigidbody;
class SceneObject;
class Transform;

class DashPlayerProvider : public Behaviour {
 public:
  // Game-wide: the dash player's Health died.
  inline static Event<> OnPlayerDied;
  // Game-wide: a dash started.
  inline static Event<> OnPlayerDashed;
  static constexpr int Dash = Animator::StringToHash("Dash");

  Ref<Health> health;

  template <class F>
  static void Describe(F& f) {
    f.Field("health", &DashPlayerProvider::health);
    f.Field("_animator", &DashPlayerProvider::_animator);
    f.Field("_ragdollDataProvider", &DashPlayerProvider::_ragdollDataProvider);
    f.Field("_dashBehaviour", &DashPlayerProvider::_dashBehaviour);
    f.Field("_connection", &DashPlayerProvider::_connection);
    f.Field("_collider", &DashPlayerProvider::_collider);
    f.Field("_rb", &DashPlayerProvider::_rb);
    f.Field("_diedVFXl", &DashPlayerProvider::_diedVFXl);
    f.Field("_disableOnDie", &DashPlayerProvider::_disableOnDie);
  }

  void OnActivate() override;
  void OnDeactivate() override;

  void Setup();
  void EnableDashBehaviour();
  void DisableDashBehaviour();
  void EnableRotationToTarget();
  void DisableRotationToTarget();
  // A dash at a transform with no target (nothing is marked when it ends); the returned tween
  // is kept so the player's death can stop it.
  Tween DashToPosition(Transform& position);
  // Refused while the dash control is off: a sling player's, or a dead player's.
  void DashToNearestTarget();
  void DisableLines();
  void EnableLines();
  // Sets the immune flag of `health`.
  void PlayerImmutableFromDamage(bool value);

  DashBehaviour* dashBehaviour() const { return _dashBehaviour.get(); }

 private:
  void OnDashBegin();
  void OnDied();

  Ref<Animator> _animator;
  Ref<CharacterRagdollDataProvider> _ragdollDataProvider;
  Ref<DashBehaviour> _dashBehaviour;
  Ref<DrawNearObjectConnection> _connection;
  Ref<Collider> _collider;
  Ref<Rigidbody> _rb;
  Ref<ParticleEffect> _diedVFXl;
  std::vector<Ref<SceneObject>> _disableOnDie;
  Tween dashTween_;
  Connection dashBeginConnection_;
  Connection dieConnection_;
  bool fronting_sling_ = false;  // the object is a sling player's (see the top of this file)
};

}  // namespace rd
