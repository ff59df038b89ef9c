/*
 * Registers the Animator class under the name scene files use for it.
 */
#include "platform/anim/anim_types.h"

#include "platform/anim/animator.h"
#include "platform/core/registry.h"

namespace rd {

void RegisterAnimTypes(TypeRegistry& registry) { registry.Register<Animator>("Animator"); }

}  // namespace rd
