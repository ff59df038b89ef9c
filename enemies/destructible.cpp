/*
 * Breaks the prop on a qualifying contact: forms first, then the blast, then the shared signal and
 * the prop's own event.
 */
#include "enemies/destructible.h"

#include "enemies/prop_blast.h"
#include "levels/required_reference.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

namespace rd {

void Destructible::Test() {
  RequireReference(wholeCrate, *this, "wholeCrate").SetActive(false);
  RequireReference(fracturedCrate, *this, "fracturedCrate").SetActive(true);
  RequireReference(_rigidbody, *this, "_rigidbody").set_isKinematic(true);
}

void Destructible::OnContact(const Collision& collision) {
  if (!collision.object || !InMask(collisionLayer, collision.object->layer())) return;
  Test();
  // A contact may come without points; the blast is then centred on the prop itself, as
  // GetContact(0) would have nothing to return.
  const Vec3 p = collision.contactCount > 0 ? collision.GetContact(0).point : transform().position();
  BlastPropPieces(world(), p, 10);
  if (OnDestroed.HasSubscribers()) OnDestroed.Raise();
  DestructionEvent.Invoke();
}

}  // namespace rd
