#pragma once
// Registers the physics components under the names scene files use: "Rigidbody",
// "BoxCollider", "SphereCollider", "CapsuleCollider", "Joint".

namespace rd {

class TypeRegistry;
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace rd
