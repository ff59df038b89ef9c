#pragma once
// Aiming and launching with the on-screen joystick. Each frame (unless a launch runs) an
// aim point follows the joystick on the horizontal plane around the player (x along world
// x, y along world z, on unscaled time so slow motion does not slow the aim), the input
// line runs to it, the held player turns to it, and a ray along the aim looks for an
// enemy in reach (a collider whose parent carries an EnemyProvider), shown by the dash
// line. On release outside the dead zone the body is tweened to the enemy found or else
// to the aim point at `_moveSpeed`, on the physics step and in real time.
//
// The press and release handlers do not look at the state: a release during a launch
// launches again from where the body is, with the aim and the hit of the running launch.

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/events/event.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/ease.h"

namespace rd {

class Animator;
class DashLine;
class Joystick;
class Rigidbody;
class SceneObject;
class Transform;

class SlingBehaviour : public Behaviour {
 public:
  static inline Event<> OnSlingBegin;
  static const int Stretch;

  Ref<Joystick> _joystick;
  Ref<DashLine> _inputLine;
  Ref<DashLine> _dashLine;
  Ref<Rigidbody> _rb;
  Ref<Animator> _animator;
  Ref<SceneObject> _dashVFX;  // template
  // The shipped tuning: a sling without a distance, a speed or a dead zone cannot dash.
  float _maxDistance = 7;
  float _moveSpeed = 14;
  Ease _moveEase = Ease::OutQuint;
  float _smoothness = 12;
  float _deadZoneRadius = 1;
  LayerMask _rayCastMask = 0;
  RaycastHit _hitInfo;
  bool _hasHit = false;
  bool _onMoving = false;
  bool _rotateToInput = false;
  Vec3 _endPosition{0};

  template <class F>
  static void Describe(F& f) {
    f.Field("_joystick", &SlingBehaviour::_joystick);
    f.Field("_inputLine", &SlingBehaviour::_inputLine);
    f.Field("_dashLine", &SlingBehaviour::_dashLine);
    f.Field("_rb", &SlingBehaviour::_rb);
    f.Field("_animator", &SlingBehaviour::_animator);
    f.Field("_dashVFX", &SlingBehaviour::_dashVFX);
    f.Field(Within("_maxDistance", 0.01, 1000), &SlingBehaviour::_maxDistance);
    f.Field(Within("_moveSpeed", 0.01, 10000), &SlingBehaviour::_moveSpeed);
    f.Field("_moveEase", &SlingBehaviour::_moveEase);
    f.Field(Within("_smoothness", 0.01, 10000), &SlingBehaviour::_smoothness);
    f.Field(Within("_deadZoneRadius", 0.01, 1000), &SlingBehaviour::_deadZoneRadius);
    f.Field("_rayCastMask", &SlingBehaviour::_rayCastMask);
  }

  float MaxDistance() const { return _maxDistance; }
  float DeadZoneRadius() const { return _deadZoneRadius; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  void OnJoystickPressed();
  void OnJoystickReleased();
  void Launch();
  Vec3 PlayerPosition() const;

  Transform* _selfTransform = nullptr;
  Connection pressed_;
  Connection released_;
};

}  // namespace rd
