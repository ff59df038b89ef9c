/*
 * Picks the nearest undashed target and tweens the rigid body towards it. OnFrame turns the player
 * and reads the press, DashToNearestTarget applies the cooldown, DashToPosition starts one of two
 * tweens, and EndDash restores the idle state. _onDash holds OnFrame off in between, while a
 * direct DashToPosition call passes by both that flag and the cooldown. The target list is built
 * only in Setup, so targets added later need another call.
 */
#include "player/dash_behaviour.h"

#include <algorithm>
#include <memory>

#include "levels/required_reference.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "player/dash_target.h"

namespace rd {

// What one dash needs until it ends; shared by its tween's callbacks.
struct DashBehaviour::DashRecord {
  Ref<DashTarget> target;
  Ref<Transform> targetTransform;
  Vec3 start{0};
  float progress = 0;
};

Rigidbody& DashBehaviour::body() const { return RequireReference(_rb, *this, "_rb"); }

void DashBehaviour::OnCreate() { Setup(); }

void DashBehaviour::Setup() {
  std::vector<DashTarget*> found;
  world().FindObjectsOfType(found);
  _targets.assign(found.begin(), found.end());
  RotateToNearestTarget();
}

bool DashBehaviour::TryGetNearestTarget(DashTarget*& nearestTarget) const {
  // A listed target may be gone by now, so the filter tests the reference before IsDashed; the
  // position is then read only for accepted entries.
  const int i = NearestLiveTarget(
      transform().position(), _targets, [](const Ref<DashTarget>& t) { return t->transform().position(); },
      [](const Ref<DashTarget>& t) { return t.get() && !t->IsDashed(); });
  nearestTarget = i < 0 ? nullptr : _targets[static_cast<size_t>(i)].get();
  return nearestTarget != nullptr;
}

void DashBehaviour::RotateToNearestTarget() {
  DashTarget* target = nullptr;
  if (!TryGetNearestTarget(target)) return;
  const Vec3 d = target->transform().position() - transform().position();
  // A target exactly at the player's position gives no direction, and normalizing a zero vector
  // would give NaN.
  if (glm::dot(d, d) <= 0) return;
  transform().SetRotation(LookRotation(glm::normalize(d), kUp));
}

void DashBehaviour::OnFrame() {
  if (_onDash) return;
  if (_rotateToTarget) RotateToNearestTarget();
  if (_dashIsActive && world().Service<Input>().pointerPressedOnGame()) DashToNearestTarget();
}

void DashBehaviour::DashToNearestTarget() {
  // _lastDashTime starts at 0, so the first dash too has to wait until the clock reads at least
  // _dashCooldown.
  if (world().clock().TicksSince(_lastDashTime) < Clock::Ticks(_dashCooldown)) return;
  DashTarget* target = nullptr;
  if (TryGetNearestTarget(target)) DashToPosition(target->transform(), target);
}

Tween DashBehaviour::DashToPosition(Transform& dashTransform, DashTarget* target) {
  Rigidbody& rb = body();
  _onDash = true;
  rb.set_isKinematic(false);
  auto dash = std::make_shared<DashRecord>();
  dash->target = Ref<DashTarget>(target);
  dash->targetTransform = Ref<Transform>(&dashTransform);
  const Ref<DashBehaviour> self(this);
  TweenSystem& tweens = Tweens(world());

  if (ConstantDistance) {
    const Vec3 s = transform().position();
    const Vec3 d = SafeNormalize(dashTransform.position() - s);
    // The length is fixed: with _dashDistance 5, a target 3 away is passed by 2 and one 8 away is
    // left 3 short. At speed 20 either dash lasts 0.25.
    const Vec3 end = s + d * _dashDistance;
    OnDashBegin.Raise();
    const float duration = glm::distance(end, transform().position()) / _dashSpeed;
    return tweens.MoveBody(rb, end, duration)
        .SetEase(_dashEase)
        .SetUpdate(UpdateOn::Frame)
        .OnComplete([self, dash] {
          if (self) self->EndDash(dash->target);
        });
  }

  const Vec3 p = dashTransform.position();
  OnDashBegin.Raise();
  dash->progress = 0;
  dash->start = transform().position();
  const float duration = glm::distance(p, transform().position()) / _dashSpeed;
  return tweens
      .To<float>([dash] { return dash->progress; }, [dash](float v) { dash->progress = v; }, 1.0f, duration)
      .SetEase(_dashEase)
      .SetUpdate(UpdateOn::Physics)
      .SetTarget(static_cast<const Object*>(this))
      .OnUpdate([self, dash] {
        DashBehaviour* me = self.get();
        // This tween is registered under the component, not under _rb as in OnDeactivate's
        // KillAll, so the enabled test is what keeps it from moving the body once the component is
        // disabled.
        if (!me || !me->enabled() || !dash->targetTransform) return;
        const Vec3 to = dash->targetTransform->position();
        // The start is fixed but the target is read anew, so a moving target is still met at
        // progress 1. The clamp turns an eased 1.1 into 1.
        me->body().MovePosition(dash->start + (to - dash->start) * std::clamp(dash->progress, 0.0f, 1.0f));
      })
      .OnComplete([self, dash] {
        DashBehaviour* me = self.get();
        if (!me || !me->enabled()) return;
        if (dash->targetTransform) me->transform().SetPosition(dash->targetTransform->position());
        me->EndDash(dash->target);
      });
}

void DashBehaviour::EndDash(const Ref<DashTarget>& target) {
  _onDash = false;
  _lastDashTime = world().clock().Time();
  body().set_isKinematic(true);
  // Handlers see the dash over and the cooldown started, but a target without a Health is not
  // marked until they return, so TryGetNearestTarget can still give it to them.
  OnDashEnd.Raise();
  if (DashTarget* t = target.get()) t->SetIsDashed(true);
}

void DashBehaviour::OnDeactivate() {
  if (_rb) Tweens(world()).KillAll(static_cast<const Object*>(_rb.get()));
}

}  // namespace rd
