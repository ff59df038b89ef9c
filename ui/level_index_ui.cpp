/*
 * Switches a badge between two states by recolouring its fill image, which is required.
 */
#include "ui/level_index_ui.h"

#include "levels/required_reference.h"

namespace rd {

void LevelIndexUI::Activate() { RequireReference(_imageFill, *this, "_imageFill").color = _completeColor; }

void LevelIndexUI::Deactivate() {
  RequireReference(_imageFill, *this, "_imageFill").color = _inProgressColor;
}

}  // namespace rd
