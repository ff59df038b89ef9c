#pragma once
// Damage carried by the launched player's rigid body; enemies read it when the body enters
// their trigger volume.

#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class Collider;

class Damaging : public Component {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field(Within("_damage", 0.01, 1e6), &Damaging::_damage);
  }

  float Damage() const { return _damage; }

 private:
  float _damage = 100;
};

// The Damaging of the rigid body a collider entering a trigger is attached to; null for a
// collider without a body or a body without one (such an entry hurts nothing).
const Damaging* DamagingOf(const Collider& entering);

}  // namespace rd
