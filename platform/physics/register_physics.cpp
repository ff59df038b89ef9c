/*
 * Hands five concrete component classes to the caller's registry, each paired with its type name
 * as a string literal, and keeps no state of its own.
 */
#include "platform/physics/register_physics.h"

#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace rd {

void RegisterPhysicsTypes(TypeRegistry& registry) {
  registry.Register<Rigidbody>("Rigidbody");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<CapsuleCollider>("CapsuleCollider");
  registry.Register<Joint>("Joint");
}

}  // namespace rd
