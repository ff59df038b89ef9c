#pragma once
// A hazard that hurts the Health on a body of the chosen layers entering its trigger
// volume, and that, after a real-time start delay, moves an object back and forth, spins
// it and switches it on and off, each independently. The trigger volume belongs to this
// component's object (a collider on it, or on a child when this object carries the body).
//
// Lifetime: the start delay and the blinking run as routines of the trap, so switching
// the trap off (or destroying it) during the delay cancels the pending start, and every
// activation starts one fresh delay. The object that blinks must not be the trap's own
// object or a parent of it: switching it off would switch the trap off too.
//
// A dead Health (no hit points left) takes no more damage from a trap: one death, one loss.
//
// Each hurt flashes the trap (every mesh and line renderer on its object and below) in
// `_flashColor` for `_flashDuration` seconds of real time, so the player sees what hit it.

#include <vector>

#include "platform/audio/sound_source.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/tween/tween.h"
#include "enemies/scene_data_error.h"

namespace rd {

class LineRenderer;
class MeshRenderer;

class Trap : public Behaviour {
 public:
  LayerMask _canTakeDamage = 0;
  float _damageValue = 10;
  float _startDelay = 0;  // seconds of real time
  Ref<Transform> _objectToModify;
  Ref<SoundSource> _damageSFX;  // played on each damage; empty: silent

  bool _enableMoves = true;
  Ref<Transform> _moveToTarget;
  float _moveToTargetSpeed = 1;  // units per second
  float _moveBackSpeed = 1;
  float _stayOnStartPosDelay = 1;  // rest at the far point before the move back
  float _stayOnTargetDelay = 1;    // rest at the start point before the move out

  bool _enableRotations = true;
  float _angularSpeed = 45;  // degrees per second; the sign is the direction
  Vec3 _rotationAxis{0, 1, 0};  // in the object's local axes

  bool _enableActivation = false;
  float _disableDuration = 1;
  float _enableDuration = 1;
  bool _enabledOnStart = false;

  Color _flashColor{1, 1, 0.85f, 1};
  float _flashDuration = 0.2f;  // real seconds

  Vec3 _myPosition{0};
  Vec3 _targetPosition{0};
  Sequence _movingSequence;

  template <class F>
  static void Describe(F& f) {
    f.Field("_canTakeDamage", &Trap::_canTakeDamage);
    f.Field(Within("_damageValue", 0, 1e6), &Trap::_damageValue);
    f.Field(Within("_startDelay", 0, 3600), &Trap::_startDelay);
    f.Field("_objectToModify", &Trap::_objectToModify);
    f.Field("_damageSFX", &Trap::_damageSFX);
    f.Field("_enableMoves", &Trap::_enableMoves);
    f.Field("_moveToTarget", &Trap::_moveToTarget);
    f.Field(Within("_moveToTargetSpeed", 0, 1000), &Trap::_moveToTargetSpeed);
    f.Field(Within("_moveBackSpeed", 0, 1000), &Trap::_moveBackSpeed);
    f.Field(Within("_stayOnStartPosDelay", 0, 3600), &Trap::_stayOnStartPosDelay);
    f.Field(Within("_stayOnTargetDelay", 0, 3600), &Trap::_stayOnTargetDelay);
    f.Field("_enableRotations", &Trap::_enableRotations);
    f.Field(Within("_angularSpeed", -1e5, 1e5), &Trap::_angularSpeed);
    f.Field("_rotationAxis", &Trap::_rotationAxis);
    f.Field("_enableActivation", &Trap::_enableActivation);
    f.Field(Within("_disableDuration", 0, 3600), &Trap::_disableDuration);
    f.Field(Within("_enableDuration", 0, 3600), &Trap::_enableDuration);
    f.Field("_enabledOnStart", &Trap::_enabledOnStart);
    f.Field("_flashColor", &Trap::_flashColor);
    f.Field(Within("_flashDuration", 0, 10), &Trap::_flashDuration);
  }

  void OnActivate() override;
  void OnDeactivate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnFrame() override;
  bool Flashing() const { return flashing_; }

  Task<void> InitializeSequence();
  void InitializeMoving();
  void InitializeRotation();
  void InitializeActivations();
  Task<void> ActivationsLoop();

 private:
  void Flash(bool on);

  SceneDataErrors errors_;
  struct Lit {
    Ref<LineRenderer> line;
    Color color{0};
  };
  std::vector<Ref<MeshRenderer>> meshes_;
  std::vector<Lit> lines_;
  bool renderersFound_ = false;
  bool flashing_ = false;
  double flashEnd_ = 0;
};

}  // namespace rd
