/*
 * Supplies the haptics registration function with an empty body, leaving the registry untouched.
 */
#include "platform/haptics/haptics_types.h"

#include "platform/core/registry.h"

namespace rd {

void RegisterHapticsTypes(TypeRegistry&) {}

}  // namespace rd
