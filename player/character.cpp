/*
 * Turns muscle contacts into damage, and damage into death. A contact reported by the puppet
 * reaches HandleMuscleCollision, which filters it, calls ApplyDamage and, once no health is left,
 * kills and blasts the puppet. OnDied runs inside ApplyDamage through OnDie, so the greying and
 * hiding come before the kill.
 */
#include "player/character.h"

#include <algorithm>

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/slider.h"
#include "player/damaging_arm.h"
#include "player/grey_out.h"

namespace rd {
namespace {
// The blast that throws a killed character's muscles away from the arm that killed it.
constexpr float kDeathBlastRadius = 3;
constexpr float kDeathBlastUpwardsModifier = 1.5f;
}  // namespace

void Character::OnCreate() {
  // The starting health is the bar's full mark: 40 left of 100 shows as 0.4.
  _maxHealth = _health;
  namesRenderer_ = static_cast<bool>(_renderer);
  if (_healthBar) _healthBar->SetValue(_health / _maxHealth);
  dieConnection_ = OnDie.Subscribe([this] { OnDied(); });
}

void Character::OnFirstFrame() {
  // The check prevents a second subscription, which would handle each contact twice.
  if (!muscleConnection_.connected())
    muscleConnection_ = RequireReference(_puppet, *this, "_puppet")
                            .OnMuscleCollision.Subscribe([this](const MuscleCollision& c) { HandleMuscleCollision(c); });
}

void Character::OnDestroyed() { muscleConnection_.Disconnect(); }

bool Character::CanTakeDamage() const {
  const float delay = RequireReference(gameSettings, *this, "gameSettings").TakeDamageDelay;
  // damagedTime_ starts at 0, so hits are also refused until the game clock itself has passed the
  // delay.
  return world().clock().TicksSince(damagedTime_) > Clock::Ticks(delay);
}

void Character::ApplyDamage(float damage) {
  log::Info("[Damage] Apply");
  _health -= damage;
  damagedTime_ = world().clock().Time();
  // Raised before the clamp, so a listener can read a negative health: 10 less 25 is -15 here and
  // 0 afterwards.
  if (_health <= 0) OnDie.Raise();
  _health = std::max(_health, 0.0f);
  if (_healthBar) _healthBar->SetValue(_health / _maxHealth);
}

void Character::OnDied() {
  if (_uiBar) _uiBar->SetActive(false);
  // The puppet's object is the body; without a puppet (a set-up fault reported on the first
  // frame) the character's own object stands in.
  GreyOut(namesRenderer_, _renderer.get(), _puppet ? _puppet->object() : object(), _deadColor);
  if (_arm) _arm->object().SetActive(false);
}

void Character::HandleMuscleCollision(const MuscleCollision& collision) {
  // Only the start of a contact counts; an arm resting on the body does no further harm.
  if (collision.isContinuing) return;
  SceneObject* other = collision.collision.object;
  const DamagingArm* arm = other ? other->GetComponent<DamagingArm>() : nullptr;
  if (!arm) return;
  if (!CanTakeDamage()) return;
  ApplyDamage(arm->Damage);
  // This hit left health, so the puppet lives on.
  if (_health > 0) return;
  Puppet& puppet = RequireReference(_puppet, *this, "_puppet");
  puppet.Kill(stateSettings);
  const float force = RequireReference(gameSettings, *this, "gameSettings").DamageForce;
  const Rigidbody* armBody = collision.collision.rigidbody;
  // The blast starts at the arm's body, or at the touched object's position if the collision names
  // no body.
  const Vec3 centre = armBody ? armBody->position() : other->transform().position();
  for (const Muscle& muscle : puppet.muscles())
    if (muscle.rigidbody)
      muscle.rigidbody->AddExplosionForce(force, centre, kDeathBlastRadius, kDeathBlastUpwardsModifier,
                                          ForceMode::Impulse);
}

}  // namespace rd
