/*
 * Subscribes to the death event, reads both ends of the route once, faces the far one and builds
 * an endlessly looping tween sequence of two walks and two turns. Callbacks on the walks switch
 * the OnWalk flag. Death, StopPatrolling and destruction all end the patrol by killing that one
 * sequence.
 */
#include "enemies/patrol_behaviour.h"

#include "levels/required_reference.h"
#include "platform/anim/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween_system.h"
#include "player/health.h"

namespace rd {

const int PatrolBehaviour::OnWalk = Animator::StringToHash("OnWalk");

void PatrolBehaviour::OnFirstFrame() {
  Health& health = RequireReference(Ref<Health>(GetComponent<Health>()), *this, "Health");
  died_ = health.OnDie.Subscribe([this](SceneObject& o) { OnCharacterDied(o); });
  // Both ends are kept as plain positions, so moving _pointToMove later does not change the route.
  targetPos = RequireReference(_pointToMove, *this, "_pointToMove").position();
  myPosition = transform().position();
  transform().SetRotation(LookRotation(targetPos - myPosition, kUp));
  SetupPatrolBehaviourSequence();
}

void PatrolBehaviour::SetupPatrolBehaviourSequence() {
  Animator& animator = RequireReference(_animator, *this, "_animator");
  Ref<Animator> walker(&animator);
  // Captures a Ref instead of the reference, so the callback can check that the animator still
  // exists.
  auto walking = [walker] {
    if (Animator* a = walker.get()) a->SetBool(OnWalk, true);
  };
  auto stopped = [walker] {
    if (Animator* a = walker.get()) a->SetBool(OnWalk, false);
  };
  TweenSystem& tweens = Tweens(world());
  Transform& self = transform();
  _sequence = tweens.NewSequence();
  _sequence.SetUpdate(UpdateOn::Physics).SetLoops(-1);
  _sequence.Append(tweens.Move(self, targetPos, _patrolMovingTime).SetEase(Ease::Linear).OnUpdate(walking).OnComplete(stopped));
  _sequence.Append(tweens.LookAt(self, myPosition, _rotateTime).SetEase(Ease::Linear).SetDelay(_stayInPointTime));
  _sequence.Append(tweens.Move(self, myPosition, _patrolMovingTime).SetEase(Ease::Linear).OnUpdate(walking).OnComplete(stopped));
  // The cycle ends at myPosition facing targetPos, just as it began, so the loop joins without a
  // jump. With the default times it lasts 4 + 1 + 1 + 4 + 1 + 1 = 12 seconds.
  _sequence.Append(tweens.LookAt(self, targetPos, _rotateTime).SetEase(Ease::Linear).SetDelay(_stayInPointTime));
}

void PatrolBehaviour::StopPatrolling() { _sequence.Kill(); }

void PatrolBehaviour::OnDestroyed() {
  _sequence.Kill();
  Tweens(world()).KillAll(&transform());
}

}  // namespace rd
