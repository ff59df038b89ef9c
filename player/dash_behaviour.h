#pragma once
// The dash control: the list of dash targets, the choice of the nearest live one, turning to
// it, and the dash of the player's rigid body at it.
//
// A dash either covers _dashDistance towards the target (ConstantDistance; a tween of the
// body's position on the frame step) or homes onto the target's current position (a progress
// tween on the physics step). Both run in scaled game time. While dashing, the body is
// non-kinematic; the end of the dash makes it kinematic again, starts the cooldown and marks
// a target without a Health as dashed.
//
// Deactivating the component stops the body's tweens without completing them: the dash then
// never ends (_onDash stays set), which is what the player's death relies on.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/events/event.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace rd {

class DashTarget;
class Rigidbody;
class Transform;

// The dash's choice of target, apart from any component so that tools can follow a level's
// chain of dashes by the same rule: the index of the candidate nearest to `from` by squared
// distance among those `live` accepts, the earlier one at equal distance; -1 when none. A
// linear scan with a strict comparison is the stable order's first element without sorting
// (the dash asks every frame).
template <class Range, class PositionOf, class IsLive>
int NearestLiveTarget(const Vec3& from, const Range& candidates, PositionOf positionOf, IsLive live) {
  int nearest = -1;
  float best = 0;
  int i = 0;
  for (const auto& candidate : candidates) {
    if (live(candidate)) {
      const Vec3 d = positionOf(candidate) - from;
      const float distance2 = glm::dot(d, d);
      if (nearest < 0 || distance2 < best) {
        nearest = i;
        best = distance2;
      }
    }
    ++i;
  }
  return nearest;
}

class DashBehaviour : public Behaviour {
 public:
  Event<> OnDashBegin;
  Event<> OnDashEnd;
  bool ConstantDistance = true;

  template <class F>
  static void Describe(F& f) {
    f.Field("ConstantDistance", &DashBehaviour::ConstantDistance);
    f.Field(Within("_dashDistance", 0.01, 1000), &DashBehaviour::_dashDistance);
    f.Field(Within("_dashSpeed", 0.01, 10000), &DashBehaviour::_dashSpeed);
    f.Field("_dashEase", &DashBehaviour::_dashEase);
    f.Field("_rb", &DashBehaviour::_rb);
    f.Field(Within("_dashCooldown", 0, 60), &DashBehaviour::_dashCooldown);
  }

  void OnCreate() override;
  void OnFrame() override;
  void OnDeactivate() override;

  // Rebuilds the target list from the active DashTargets of the loaded scenes and turns to
  // the nearest one.
  void Setup();
  // Dashes at the nearest live target unless the cooldown since the last dash's end is still
  // running (a dash exactly _dashCooldown after it is accepted).
  void DashToNearestTarget();
  // Starts a dash at `dashTransform`; `target` (may be null) is marked when the dash ends.
  // Returns the dash tween, to wait on or to stop.
  Tween DashToPosition(Transform& dashTransform, DashTarget* target);
  // The live target nearest to the player by squared distance; at equal distance the one
  // earlier in the list. False when there is none.
  bool TryGetNearestTarget(DashTarget*& nearestTarget) const;
  void SetDashActive(bool isActive) { _dashIsActive = isActive; }
  void SetRotationActive(bool isActive) { _rotateToTarget = isActive; }

  float DashDistance() const { return _dashDistance; }
  float dashCooldown() const { return _dashCooldown; }
  const std::vector<Ref<DashTarget>>& targets() const { return _targets; }
  bool dashIsActive() const { return _dashIsActive; }
  bool rotateToTarget() const { return _rotateToTarget; }
  bool onDash() const { return _onDash; }
  double lastDashTime() const { return _lastDashTime; }

 private:
  struct DashRecord;
  void RotateToNearestTarget();
  void EndDash(const Ref<DashTarget>& target);
  Rigidbody& body() const;

  float _dashDistance = 5;
  float _dashSpeed = 20;
  Ease _dashEase = Ease::Linear;
  Ref<Rigidbody> _rb;
  float _dashCooldown = 1;
  std::vector<Ref<DashTarget>> _targets;
  bool _rotateToTarget = false;
  bool _dashIsActive = false;
  bool _onDash = false;
  double _lastDashTime = 0;
};

}  // namespace rd
