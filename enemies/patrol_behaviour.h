#pragma once
// Walks an enemy back and forth between its start position and one far point, forever,
// on a tween sequence advanced on the physics step: walk (animation bool "OnWalk" on for
// the walk), stand, turn, walk back, stand, turn. Stopped for good by its Health's death,
// a chase (StopPatrolling) or its destruction; a stopped leg leaves "OnWalk" as it was.

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/events/event.h"
#include "platform/tween/tween.h"

namespace rd {

class Animator;
class SceneObject;
class Transform;

class PatrolBehaviour : public Behaviour {
 public:
  static const int OnWalk;

  Ref<Animator> _animator;
  Ref<Transform> _pointToMove;
  float _patrolMovingTime = 4;  // one leg, seconds of game time
  float _stayInPointTime = 1;
  float _rotateTime = 1;
  Vec3 targetPos{0};
  Vec3 myPosition{0};
  Sequence _sequence;

  template <class F>
  static void Describe(F& f) {
    f.Field("_animator", &PatrolBehaviour::_animator);
    f.Field("_pointToMove", &PatrolBehaviour::_pointToMove);
    f.Field(Within("_patrolMovingTime", 0, 3600), &PatrolBehaviour::_patrolMovingTime);
    f.Field(Within("_stayInPointTime", 0, 3600), &PatrolBehaviour::_stayInPointTime);
    f.Field(Within("_rotateTime", 0, 3600), &PatrolBehaviour::_rotateTime);
    f.Op("SetupPatrolBehaviourSequence", &PatrolBehaviour::SetupPatrolBehaviourSequence);
    f.Op("StopPatrolling", &PatrolBehaviour::StopPatrolling);
  }

  // One full cycle: two legs, two rests, two turns.
  float circleTime() const { return 2 * _patrolMovingTime + 2 * _stayInPointTime + 2 * _rotateTime; }

  void SetupPatrolBehaviourSequence();
  void StopPatrolling();

  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void OnCharacterDied(SceneObject&) { _sequence.Kill(); }
  Connection died_;
};

}  // namespace rd
