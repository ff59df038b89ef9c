#include "enemies/prop_blast.h"

#include <vector>

#include "platform/core/layers.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace rd {

void BlastPropPieces(World& world, const Vec3& centre, float strength) {
  static const LayerMask pieces = LayerTable::Default().Mask({"PhysicPropsPieces"});
  // A break is rare; the list is local so the blast stays correct if a piece's own
  // callback breaks another prop.
  std::vector<Collider*> hits;
  world.Service<PhysicsWorld>().OverlapSphere(centre, kPropBlastRadius, pieces, hits);
  for (Collider* c : hits)
    if (auto* body = c->GetComponent<Rigidbody>())
      body->AddExplosionForce(strength, centre, kPropBlastRadius, kPropBlastUpwardsModifier,
                              ForceMode::VelocityChange);
}

}  // namespace rd
