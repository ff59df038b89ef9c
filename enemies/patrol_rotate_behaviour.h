#pragma once
// Keeps an enemy in place and turns it to face a list of points one after another,
// forward then backward (points 0, 1, 2 give the turns 1, 2, 1, 0), forever, each turn
// after a pause, on a tween sequence advanced on the physics step. The turning starts
// `_startDelay` seconds of game time after the first frame; a death of the Health on the
// same object stops it for good, also while the start is still pending.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/events/event.h"
#include "platform/tween/tween.h"

namespace rd {

class SceneObject;
class Transform;

class PatrolRotateBehaviour : public Behaviour {
 public:
  std::vector<Ref<Transform>> lookAtTransforms;
  std::vector<Vec3> lookAtPoints;  // where those were before the first frame
  float _startDelay = 0;
  float _stayInTime = 1;
  float _rotateTime = 1;
  Sequence _sequence;

  template <class F>
  static void Describe(F& f) {
    f.Field("lookAtTransforms", &PatrolRotateBehaviour::lookAtTransforms);
    f.Field(Within("_startDelay", 0, 3600), &PatrolRotateBehaviour::_startDelay);
    f.Field(Within("_stayInTime", 0, 3600), &PatrolRotateBehaviour::_stayInTime);
    f.Field(Within("_rotateTime", 0, 3600), &PatrolRotateBehaviour::_rotateTime);
    f.Op("SetupPatrolBehaviourSequence", &PatrolRotateBehaviour::SetupPatrolBehaviourSequence);
    f.Op("StopPatrolling", &PatrolRotateBehaviour::StopPatrolling);
  }

  // One full cycle: 2n - 2 pauses and turns for n points.
  float circleTime() const;

  void SetupPatrolBehaviourSequence();
  void StopPatrolling() { _sequence.Kill(); }

  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void OnCharacterDied(SceneObject&);
  Connection died_;
  bool dead_ = false;
};

}  // namespace rd
