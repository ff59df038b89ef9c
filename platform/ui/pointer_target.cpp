/*
 * Fetching the UiSystem on creation gets pointer events dispatched in this world.
 */
#include "platform/ui/pointer_target.h"

#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace rd {

void PointerTarget::OnCreate() { world().Service<UiSystem>(); }

}  // namespace rd
