/*
 * Turns a marker to its completed look; nothing here reverts it, and repeating it changes nothing.
 */
#include "ui/level_step_ui.h"

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"

namespace rd {

void LevelStepUI::StepComplete() {
  RequireReference(_background, *this, "_background").color = _completeColor;
  RequireReference(_fillImage, *this, "_fillImage").object().SetActive(false);
}

}  // namespace rd
