#include "ui/settings_initializer_ui.h"

#include "levels/required_reference.h"
#include "levels/save_data.h"
#include "platform/core/scene_object.h"

namespace rd {

void SettingsInitializerUI::OnFirstFrame() {
  const bool on = RequireReference(_saveData, *this, "_saveData").saveDataWrapper.VibrationsEnabled;
  RequireReference(_vibrationEnableBtn, *this, "_vibrationEnableBtn").SetActive(!on);
  RequireReference(_vibrationDisableBtn, *this, "_vibrationDisableBtn").SetActive(on);
}

}  // namespace rd
