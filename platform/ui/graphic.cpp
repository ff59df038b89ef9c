/*
 * Creating a graphic fetches the world's UiSystem, which subscribes to input sampling.
 */
#include "platform/ui/graphic.h"

#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace rd {

void Graphic::OnCreate() { world().Service<UiSystem>(); }

}  // namespace rd
