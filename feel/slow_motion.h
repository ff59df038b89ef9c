#pragma once
// Slow motion: the engine's time scale drops linearly to _slowFactor, holds, and comes back to
// 1; the physics step follows as time scale x 0.02 s, so physics keeps 50 steps per second of
// real time. Its tweens run in real time, so the slow motion does not stretch itself.
// Started by every launch hit on an enemy and by the play state on the player's death.
//
// Activations do not guard against each other: overlapping ones all write the time scale, the
// last write of a frame wins, and the last return to finish leaves 1 and 0.02 s.

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"

namespace rd {

class SlowMotion : public Behaviour {
 public:
  // The physics step at a time scale of 1.
  static constexpr float kNormalPhysicsStep = 0.02f;

  float _slowFactor = 0.05f;  // time scale at the bottom
  float _slowDuration = 0.3f;  // real seconds held at the bottom
  float _slowInTime = 0.2f;    // real seconds of the slow-down
  float _slowOutTime = 0.1f;   // real seconds of the return

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("_slowFactor", 0.001, 10), &SlowMotion::_slowFactor);
    f.Field(Within("_slowDuration", 0, 60), &SlowMotion::_slowDuration);
    f.Field(Within("_slowInTime", 0, 60), &SlowMotion::_slowInTime);
    f.Field(Within("_slowOutTime", 0, 60), &SlowMotion::_slowOutTime);
    f.Op("ActivateSlowMotion", &SlowMotion::ActivateSlowMotion);
  }

  // Starts one slow motion and returns at once.
  void ActivateSlowMotion();

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  Connection _onDashed;
};

}  // namespace rd
