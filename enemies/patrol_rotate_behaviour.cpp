/*
 * Copies the positions of the listed transforms on the first frame and, after the start delay,
 * builds an endlessly looping sequence of turns towards them. Death kills a running sequence and
 * also sets a flag that the setup checks, because a pending start has no sequence to kill yet.
 * Destruction kills the sequence and the tweens on the transform.
 */
#include "enemies/patrol_rotate_behaviour.h"

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween_system.h"
#include "player/health.h"

namespace rd {

// For 3 points there are 2 * 3 - 2 = 4 turns; with the default pause and turn of 1 second each, a
// cycle takes 8 seconds.
float PatrolRotateBehaviour::circleTime() const {
  const float turns = 2.0f * static_cast<float>(lookAtTransforms.size()) - 2.0f;
  return _stayInTime * turns + _rotateTime * turns;
}

void PatrolRotateBehaviour::OnFirstFrame() {
  Health& health = RequireReference(Ref<Health>(GetComponent<Health>()), *this, "Health");
  died_ = health.OnDie.Subscribe([this](SceneObject& o) { OnCharacterDied(o); });
  for (size_t i = 0; i < lookAtTransforms.size(); ++i)
    lookAtPoints.push_back(
        RequireReference(lookAtTransforms[i], *this, "lookAtTransforms/" + std::to_string(i)).position());
  // The string is the name under which Describe registers the method.
  InvokeLater("SetupPatrolBehaviourSequence", _startDelay);
}

void PatrolRotateBehaviour::OnCharacterDied(SceneObject&) {
  // Also cancels a start still waiting out _startDelay: a dead enemy does not begin to turn.
  dead_ = true;
  _sequence.Kill();
}

void PatrolRotateBehaviour::SetupPatrolBehaviourSequence() {
  const size_t n = lookAtPoints.size();
  if (n == 0 || dead_) return;
  TweenSystem& tweens = Tweens(world());
  Transform& self = transform();
  _sequence = tweens.NewSequence();
  _sequence.SetUpdate(UpdateOn::Physics).SetLoops(-1);
  // The last turn of a cycle ends on point 0 too, so each loop starts facing the way the previous
  // one ended.
  self.SetRotation(LookRotation(lookAtPoints[0] - self.position(), kUp));
  auto turn = [&](size_t i) {
    _sequence.Append(tweens.LookAt(self, lookAtPoints[i], _rotateTime).SetEase(Ease::Linear).SetDelay(_stayInTime));
  };
  for (size_t i = 1; i < n; ++i) turn(i);
  // The test comes before the decrement, so the body still runs for i = 0 and never with a wrapped
  // index. For n = 3 it adds turns 1 and 0, without repeating point 2.
  for (size_t i = n - 1; i-- > 0;) turn(i);
}

void PatrolRotateBehaviour::OnDestroyed() {
  _sequence.Kill();
  Tweens(world()).KillAll(&transform());
}

}  // namespace rd
