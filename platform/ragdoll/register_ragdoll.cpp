/*
 * Makes the Puppet component known to a type registry under a fixed string.
 */
#include "platform/ragdoll/register_ragdoll.h"

#include "platform/core/registry.h"
#include "platform/ragdoll/puppet.h"

namespace rd {

void RegisterRagdollTypes(TypeRegistry& registry) { registry.Register<Puppet>("Puppet"); }

}  // namespace rd
