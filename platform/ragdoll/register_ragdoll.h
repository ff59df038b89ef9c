#pragma once
// Registers the ragdoll components under the names scene files use: "Puppet".

namespace rd {

class TypeRegistry;
void RegisterRagdollTypes(TypeRegistry& registry);

}  // namespace rd
