/*
 * Supplies the input registration function with an empty body, leaving the registry untouched.
 */
#include "platform/input/input_types.h"

#include "platform/core/registry.h"

namespace rd {

void RegisterInputTypes(TypeRegistry&) {}

}  // namespace rd
