#pragma once
// The sling player's reactions: the "Dash" trigger on every sling launch (of any sling
// behaviour), and on its Health's death, in this order: the game-wide OnSlingPlayerDied,
// the launch stopped where the body is, the body made kinematic, the collider off, the
// ragdoll on, the sling control off and the listed objects hidden; then OnDeathHandled, for
// the parts of the player that react after it (the dash facade the game flow places it by).

#include <vector>

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class Animator;
class CharacterRagdollDataProvider;
class Collider;
class Health;
class Rigidbody;
class SceneObject;
class SlingBehaviour;

class SlingPlayerProvider : public Behaviour {
 public:
  static inline Event<> OnSlingPlayerDied;
  // This player's reactions to its death are done.
  Event<> OnDeathHandled;
  static const int Dash;

  Ref<Animator> _animator;
  Ref<Health> _health;
  Ref<CharacterRagdollDataProvider> _ragdollDataProvider;
  Ref<SlingBehaviour> _slingBehaviour;
  Ref<Collider> _collider;
  Ref<Rigidbody> _rb;
  std::vector<Ref<SceneObject>> _disableOnDie;

  template <class F>
  static void Describe(F& f) {
    f.Field("_animator", &SlingPlayerProvider::_animator);
    f.Field("_health", &SlingPlayerProvider::_health);
    f.Field("_ragdollDataProvider", &SlingPlayerProvider::_ragdollDataProvider);
    f.Field("_slingBehaviour", &SlingPlayerProvider::_slingBehaviour);
    f.Field("_collider", &SlingPlayerProvider::_collider);
    f.Field("_rb", &SlingPlayerProvider::_rb);
    f.Field("_disableOnDie", &SlingPlayerProvider::_disableOnDie);
  }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void OnDied();
  Connection launched_;
  Connection died_;
};

}  // namespace rd
