/*
 * Swaps a crate to its pieces when a body on a chosen layer enters its trigger, then blasts them.
 */
#include "enemies/crash_crate.h"

#include "enemies/prop_blast.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

namespace rd {

void CrashCrate::Test() {
  RequireReference(wholeCrate, *this, "wholeCrate").set_enabled(false);
  RequireReference(boxCollider, *this, "boxCollider").set_enabled(false);
  RequireReference(fracturedCrate, *this, "fracturedCrate").SetActive(true);
}

void CrashCrate::OnTriggerEnter(Collider& other) {
  Rigidbody* body = other.attachedRigidbody();
  // The layer tested is that of the body's object, not of the collider that entered; a collider
  // without a body is ignored.
  if (!body || !InMask(collisionLayer, body->object().layer())) return;
  Test();
  BlastPropPieces(world(), other.ClosestPoint(transform().position()), 12);
}

}  // namespace rd
