#pragma once
// Damage of an arm: a character whose puppet muscle touches an object carrying one is hurt
// by this much (once per grace period).

#include "platform/core/component.h"

namespace rd {

class DamagingArm : public Component {
 public:
  float Damage = 50;

  template <class F>
  static void Describe(F& f) {
    f.Field("Damage", &DamagingArm::Damage);
  }
};

}  // namespace rd
