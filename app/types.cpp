#include "app/types.h"

#include "app/example_logger.h"
#include "platform/core/registry.h"

namespace rd::app {

void RegisterAllTypes() {
  TypeRegistry& r = TypeRegistry::Global();
  r.Register<ExampleLogger>("ExampleLogger");
}

}  // namespace rd::app
