#pragma once
// A fighter driven by an active-ragdoll puppet (base of Player and Enemy). It is hurt only
// when a muscle of its puppet starts touching an object that carries a DamagingArm, at most
// once per TakeDamageDelay of game time. Its hit points are its own: a Health on the same
// object is a separate damage model and neither death raises the other.
//
// On death: the bar object is hidden, the renderer greyed (every mesh renderer of the
// puppet's body when `_renderer` is unset), the own arm hidden, and the collision handler then
// kills the puppet and blasts every muscle away from the arm's body.
// Death is not latched: a further accepted hit on a dead character raises OnDie again.

#include "levels/game_settings.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/events/event.h"
#include "platform/ragdoll/puppet.h"

namespace rd {

class DamagingArm;
class MeshRenderer;
class SceneObject;
class Slider;
struct MuscleCollision;

class Character : public Behaviour {
 public:
  Ref<GameSettings> gameSettings;
  Event<> OnDie;
  // Kill settings used when the character dies.
  PuppetStateSettings stateSettings;

  template <class F>
  static void Describe(F& f) {
    f.Field("gameSettings", &Character::gameSettings);
    f.Field("_puppet", &Character::_puppet);
    f.Field("_health", &Character::_health);
    f.Field("_healthBar", &Character::_healthBar);
    f.Field("_uiBar", &Character::_uiBar);
    f.Field("_renderer", &Character::_renderer);
    f.Field("_arm", &Character::_arm);
    f.Field("stateSettings", &Character::stateSettings);
    f.Field("_deadColor", &Character::_deadColor);
  }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  // True once the grace period after the last accepted hit is over: damagedTime +
  // TakeDamageDelay strictly before the current game time.
  bool CanTakeDamage() const;
  // Logs "[Damage] Apply", lowers the hit points (clamped at zero afterwards), raises OnDie
  // when they reach zero and then updates the bar.
  void ApplyDamage(float damage);

  float health() const { return _health; }
  float maxHealth() const { return _maxHealth; }
  double damagedTime() const { return damagedTime_; }
  Puppet* puppet() const { return _puppet.get(); }
  // The dark grey a dead character's renderers show ("_Color") unless `_deadColor` is set.
  static constexpr Color kDeadColor{0.2f, 0.2f, 0.2f, 1};

 protected:
  // The shared muscle-collision handler of Player and Enemy.
  void HandleMuscleCollision(const MuscleCollision& collision);

 private:
  void OnDied();

  Ref<Puppet> _puppet;
  float _health = 100;
  Ref<Slider> _healthBar;
  Ref<SceneObject> _uiBar;
  Ref<MeshRenderer> _renderer;
  Ref<DamagingArm> _arm;
  Color _deadColor = kDeadColor;
  bool namesRenderer_ = false;  // `_renderer` was set when created
  float _maxHealth = 100;
  double damagedTime_ = 0;
  Connection dieConnection_;
  Connection muscleConnection_;
};

}  // namespace rd
