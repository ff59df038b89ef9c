#pragma once
// A prop with two prepared forms, whole and fractured, that breaks on a collision contact
// with a body on `collisionLayer`: the forms swap, the prop's own body turns kinematic and
// the pieces (layer "PhysicPropsPieces") within 5 units of the first contact point are
// blown apart. The break is not remembered: a later qualifying contact breaks it again.

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/wired_event.h"
#include "platform/events/event.h"

namespace rd {

class Rigidbody;

class Destructible : public Behaviour {
 public:
  // A prop broke, anywhere; raised before the prop's own DestructionEvent calls.
  static inline Event<> OnDestroed;

  WiredEvent DestructionEvent;
  Ref<SceneObject> wholeCrate;
  Ref<SceneObject> fracturedCrate;
  LayerMask collisionLayer = 0;
  Ref<Rigidbody> _rigidbody;

  template <class F>
  static void Describe(F& f) {
    f.Field("DestructionEvent", &Destructible::DestructionEvent);
    f.Field("wholeCrate", &Destructible::wholeCrate);
    f.Field("fracturedCrate", &Destructible::fracturedCrate);
    f.Field("collisionLayer", &Destructible::collisionLayer);
    f.Field("_rigidbody", &Destructible::_rigidbody);
    f.Op("Test", &Destructible::Test);
  }

  // Swaps the forms and stops the prop's body; no blast, no signal.
  void Test();

  void OnContact(const Collision& collision) override;
};

}  // namespace rd
