#pragma once
// Aiming and launching with the on-screen joystick. Each frame (unless a launch runs) an
// aim point follows the joystick on the horizontal plane around the player (on unscaled
// time so slow motion does not slow the aim), the input line runs to it, the held player
// turns to it, and a ray along the aim looks for an enemy in reach (a collider whose parent
// carries an EnemyProvider), shown by the dash line. On release outside the dead zone the
// body is tweened to the enemy found or else to the aim point at `_moveSpeed`, on the
// physics step and in real time.
//
// The stick works on the screen: the aim runs on the ground in the direction that, seen
// through the main camera as it was when the finger went down, points where the stick
// points (drag right, the aim goes right on the screen; drag up, it goes up the screen), and
// a full deflection reaches `_maxDistance` whichever way. Without a camera the stick's x runs
// along world x and its y along world z. The camera holds its heading while the stick is
// held (RotateToPlayerView asks IsAiming), so a stick held still keeps pointing the same way
// on screen while the player turns to it.
//
// One line shows where a release goes: the dash line when the ray has found an enemy (the
// input line's dots step aside), else the input line, tinted `_missColor` once a release
// would launch, as it would then land on no enemy. `_controls` (the joystick's canvas)
// shows only while the player's dash mode is switched on, which the game does for play
// and nowhere else: no stick over the panels, none during a sector transition.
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
class DashBehaviour;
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
  Ref<SceneObject> _controls;
  Color _missColor{1, 0.3f, 0.25f, 0.95f};
  Color _deadZoneColor{1, 1, 1, 0.35f};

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
    f.Field("_controls", &SlingBehaviour::_controls);
    f.Field("_missColor", &SlingBehaviour::_missColor);
    f.Field("_deadZoneColor", &SlingBehaviour::_deadZoneColor);
  }

  float MaxDistance() const { return _maxDistance; }
  float DeadZoneRadius() const { return _deadZoneRadius; }

  // The finger is on the stick and aiming.
  bool IsAiming() const;
  // The ground directions (not unit, not square to each other) whose screen images run along
  // the stick's +x and +y: as the camera is now, or as it was when the held stick was pressed.
  struct AimAxes {
    Vec3 x{1, 0, 0};
    Vec3 y{0, 0, 1};
  };
  AimAxes Axes() const;
  // Where a stick deflection aims: the unit ground direction, zero for a stick at rest.
  Vec3 AimDirection(Vec2 stick) const;
  // The stick deflection (length 1) that aims along the ground direction `way` now.
  Vec2 StickFor(const Vec3& way) const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  void OnJoystickPressed();
  void OnJoystickReleased();
  void Launch();
  Vec3 PlayerPosition() const;
  AimAxes CameraAxes() const;
  void ShowControls();
  void CancelAim();

  Transform* _selfTransform = nullptr;
  Ref<DashBehaviour> dashMode_;
  AimAxes aimAxes_;
  Connection pressed_;
  Connection released_;
};

}  // namespace rd
