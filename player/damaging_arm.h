#pragma once
// Damage of an arm: a character whose puppet muscle touches an object carrying one is hurt
// by this much (once per grace period).

#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class DamagingArm : public Component {
 public:
  float Damage = 50;

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("Damage", 0.01, 1e6), &DamagingArm::Damage);
  }
};

}  // namespace rd
