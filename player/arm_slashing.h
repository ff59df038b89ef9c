#pragma once
// Rocks an arm to and fro about its starting orientation, pinned to its parent: each physics
// step turns it by _amplitude × sin(game time × _speed) degrees about its own up axis.

#include "platform/core/component.h"

namespace rd {

class ArmSlashing : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_speed", &ArmSlashing::_speed);
    f.Field("_amplitude", &ArmSlashing::_amplitude);
  }

  void OnPhysicsStep() override;

 private:
  float _speed = 0;        // radians per second of game time
  float _amplitude = 1.5f;  // largest turn of one physics step, degrees
  float _multiplier = 0;    // this step's turn
};

}  // namespace rd
