#pragma once
// Hit points of anything that can die: enemies, the other dash targets of a level and the
// player. There is no stored dead state: the object counts as dead while its hit points are
// zero, and every damage that leaves them at or below zero announces the death again. Owners
// take a dead object out of play at its first death.

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"

namespace rd {

class SceneObject;

class Health : public Behaviour {
 public:
  // Raised with the owning object each time a damage leaves the hit points at or below zero,
  // before OnHealthChange.
  Event<SceneObject&> OnDie;
  // Raised with the stored hit points after every damage that was not ignored.
  Event<float> OnHealthChange;

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("_health", 0.01, 1e6), &Health::_health);
    f.Field("_immutable", &Health::_immutable);
  }

  float HP() const { return _health; }
  bool IsImmutable() const { return _immutable; }
  // Ignored while immune. A negative amount heals, without an upper limit.
  void ApplyDamage(float damage);
  void SetImmutable(bool value) { _immutable = value; }

 private:
  float _health = 100;
  bool _immutable = false;
};

}  // namespace rd
