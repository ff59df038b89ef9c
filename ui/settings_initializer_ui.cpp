/*
 * Sets the starting visibility of the switch buttons from the saved record. Both buttons of a pair
 * take opposite values of one flag, so they never start out both shown. The vibration pair goes
 * through RequireReference.
 */
#include "ui/settings_initializer_ui.h"

#include "levels/required_reference.h"
#include "levels/save_data.h"
#include "platform/core/scene_object.h"

namespace rd {
namespace {

// Does nothing for an unset reference, which lets a panel omit the sound or music pair.
void ShowOptional(const Ref<SceneObject>& button, bool show) {
  if (SceneObject* o = button.get()) o->SetActive(show);
}

}  // namespace

void SettingsInitializerUI::OnFirstFrame() {
  const SaveDataWrapper& record = RequireReference(_saveData, *this, "_saveData").saveDataWrapper;
  const bool on = record.VibrationsEnabled;
  RequireReference(_vibrationEnableBtn, *this, "_vibrationEnableBtn").SetActive(!on);
  RequireReference(_vibrationDisableBtn, *this, "_vibrationDisableBtn").SetActive(on);
  ShowOptional(_soundEnableBtn, !record.SoundEnabled);
  ShowOptional(_soundDisableBtn, record.SoundEnabled);
  ShowOptional(_musicEnableBtn, !record.MusicEnabled);
  ShowOptional(_musicDisableBtn, record.MusicEnabled);
}

}  // namespace rd
