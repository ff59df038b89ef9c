/*
 * Damages bodies that enter the trigger and drives _objectToModify with up to three separate
 * effects. Activation starts a routine that waits out the delay, then sets up movement, spin and
 * blinking in turn; the first two become endless tweens, the third a routine of its own. A hit
 * applies damage and starts a flash, which OnFrame ends once its real-time deadline has passed.
 * Deactivation ends a running flash and kills the tweens.
 */
#include "enemies/trap.h"

#include <cmath>

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tasks/waits.h"
#include "platform/tween/tween_system.h"
#include "player/health.h"

namespace rd {

namespace {
// These serve as bit numbers in SceneDataErrors, so they must stay distinct and below 32.
enum Problem : unsigned { kZeroMoveSpeed, kZeroAngularSpeed };
}

void Trap::OnActivate() { StartRoutine(InitializeSequence()); }

Task<void> Trap::InitializeSequence() {
  co_await Delay(SecondsToMs(_startDelay));
  InitializeMoving();
  InitializeRotation();
  InitializeActivations();
}

void Trap::InitializeMoving() {
  if (!_enableMoves || !_moveToTarget) return;
  // Both speeds are divisors below, so a zero in either one turns the whole movement off.
  if (_moveToTargetSpeed == 0 || _moveBackSpeed == 0) {
    errors_.Report(*this, kZeroMoveSpeed, "a movement speed is 0 with movement on; the object does not move");
    return;
  }
  Transform& object = RequireReference(_objectToModify, *this, "_objectToModify");
  _myPosition = object.position();
  _targetPosition = _moveToTarget->position();
  // Both legs share this distance, and each speed turns it into a duration: 10 units at speed 5
  // take 2 seconds.
  const float d = glm::distance(_myPosition, _targetPosition);
  TweenSystem& tweens = Tweens(world());
  _movingSequence = tweens.NewSequence();
  _movingSequence.SetLoops(-1).SetEase(Ease::Linear).SetUpdate(UpdateOn::Frame);
  _movingSequence.Append(tweens.Move(object, _targetPosition, d / _moveToTargetSpeed)
                             .SetEase(Ease::Linear)
                             .SetDelay(_stayOnTargetDelay));
  _movingSequence.Append(
      tweens.Move(object, _myPosition, d / _moveBackSpeed).SetEase(Ease::Linear).SetDelay(_stayOnStartPosDelay));
}

void Trap::InitializeRotation() {
  if (!_enableRotations || _rotationAxis == Vec3(0)) return;
  if (_angularSpeed == 0) {
    errors_.Report(*this, kZeroAngularSpeed, "_angularSpeed is 0 with rotations on; the object does not spin");
    return;
  }
  Transform& object = RequireReference(_objectToModify, *this, "_objectToModify");
  // The sign goes into the angle and the magnitude into the duration, which has to be positive:
  // -45 about a unit axis gives -360 degrees in 8 seconds.
  const float s = _angularSpeed < 0 ? -1.0f : 1.0f;
  Tweens(world())
      .RotateBy(object, _rotationAxis * 360.0f * s, 360.0f / std::fabs(_angularSpeed), RotateSpace::Local)
      .SetEase(Ease::Linear)
      .SetLoops(-1);
}

void Trap::InitializeActivations() {
  if (!_enableActivation) return;
  RequireReference(_objectToModify, *this, "_objectToModify").object().SetActive(_enabledOnStart);
  StartRoutine(ActivationsLoop());
}

Task<void> Trap::ActivationsLoop() {
  for (;;) {
    Transform* object = _objectToModify.get();
    if (!object) co_return;
    // The wait depends on the current state: an object that is on stays on for _enableDuration,
    // one that is off stays off for _disableDuration.
    co_await WaitSeconds(object->object().activeSelf() ? _enableDuration : _disableDuration);
    // Fetched again because the object may have been destroyed during the wait.
    object = _objectToModify.get();
    if (!object) co_return;
    object->object().SetActive(!object->object().activeSelf());
  }
}

void Trap::OnDeactivate() {
  // OnFrame does not run while the trap is off, so a flash left on here would not time out.
  if (flashing_) Flash(false);
  _movingSequence.Kill();
  // No field holds the spin's tween, so it is ended through the object it turns.
  if (Transform* object = _objectToModify.get()) Tweens(world()).KillAll(object);
}

void Trap::OnTriggerEnter(Collider& other) {
  Rigidbody* body = other.attachedRigidbody();
  // The layer tested is that of the body's object, which can differ from the layer of the collider
  // that entered.
  if (!body || !InMask(_canTakeDamage, body->object().layer())) return;
  Health* health = body->GetComponent<Health>();
  if (!health || health->HP() <= 0) return;
  health->ApplyDamage(_damageValue);
  if (SoundSource* sfx = _damageSFX.get()) sfx->Play();
  log::Info("[TRAP: Damage]  " + object().name() + " damage");
  // A hit during a flash just moves the deadline on, since Flash(true) then returns without
  // touching the renderers.
  flashEnd_ = world().clock().RealTime() + _flashDuration;
  Flash(true);
}

void Trap::OnFrame() {
  if (flashing_ && world().clock().RealTime() >= flashEnd_) Flash(false);
}

void Trap::Flash(bool on) {
  // Renderers are gathered once, at the first flash, so ones added later do not light up. Each
  // line's colour is saved here, before the first change, to be put back afterwards; meshes need
  // no saved colour because theirs is an override that can be cleared.
  if (!renderersFound_) {
    renderersFound_ = true;
    std::vector<MeshRenderer*> meshes;
    std::vector<LineRenderer*> lines;
    object().GetComponentsInChildren(meshes, /*includeInactive=*/true);
    object().GetComponentsInChildren(lines, /*includeInactive=*/true);
    for (MeshRenderer* m : meshes) meshes_.emplace_back(m);
    for (LineRenderer* l : lines) lines_.push_back({Ref<LineRenderer>(l), l->color});
  }
  if (on == flashing_) return;
  flashing_ = on;
  for (const Ref<MeshRenderer>& m : meshes_)
    if (MeshRenderer* r = m.get()) {
      if (on)
        r->SetColorOverride("_Color", _flashColor);
      else
        r->ClearColorOverride();
    }
  for (const Lit& l : lines_)
    if (LineRenderer* r = l.line.get()) r->color = on ? _flashColor : l.color;
}

}  // namespace rd
