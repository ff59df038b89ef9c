#include "feel/feel_types.h"

#include "feel/haptic_feedback.h"
#include "platform/core/registry.h"
#include "levels/save_data.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"

namespace rd {

void RegisterFeelTypes(TypeRegistry& r) {
  r.Register<VibrationActivator>("VibrationActivator");
}

}  // namespace rd
