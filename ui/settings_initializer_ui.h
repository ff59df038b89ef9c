#pragma once
// Shows the one button of each switch of the settings panel that matches the saved record:
// the "switch off" button while the switch is on, the "switch on" button while it is off — for
// vibration, sound and music. Runs once, before its first frame; the buttons themselves swap
// afterwards (scene bindings). The vibration pair is required; a panel without the sound or the
// music switch leaves that pair unset.

#include "platform/core/component.h"

namespace rd {

class SaveData;
class SceneObject;

class SettingsInitializerUI : public Behaviour {
 public:
  Ref<SaveData> _saveData;
  Ref<SceneObject> _vibrationEnableBtn;
  Ref<SceneObject> _vibrationDisableBtn;
  Ref<SceneObject> _soundEnableBtn;
  Ref<SceneObject> _soundDisableBtn;
  Ref<SceneObject> _musicEnableBtn;
  Ref<SceneObject> _musicDisableBtn;

  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &SettingsInitializerUI::_saveData);
    f.Field("_vibrationEnableBtn", &SettingsInitializerUI::_vibrationEnableBtn);
    f.Field("_vibrationDisableBtn", &SettingsInitializerUI::_vibrationDisableBtn);
    f.Field("_soundEnableBtn", &SettingsInitializerUI::_soundEnableBtn);
    f.Field("_soundDisableBtn", &SettingsInitializerUI::_soundDisableBtn);
    f.Field("_musicEnableBtn", &SettingsInitializerUI::_musicEnableBtn);
    f.Field("_musicDisableBtn", &SettingsInitializerUI::_musicDisableBtn);
  }

  void OnFirstFrame() override;
};

}  // namespace rd
