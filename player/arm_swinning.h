#pragma once
// Spins an arm steadily about its own up axis, pinned to its parent.

#include "platform/core/component.h"

namespace rd {

class ArmSwinning : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_angularSpeed", &ArmSwinning::_angularSpeed);
    f.Field("_turn", &ArmSwinning::_turn);
  }

  // Degrees of _angularSpeed × _turn per second of game time.
  void OnFrame() override;

 private:
  float _angularSpeed = 0;  // degrees per second
  float _turn = 0;          // its sign gives the direction
};

}  // namespace rd
