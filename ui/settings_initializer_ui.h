#pragma once
// Shows the one vibration button of the settings panel that matches the saved switch: the
// "switch off" button while vibration is on, the "switch on" button while it is off. Runs
// once, before its first frame; the buttons themselves swap afterwards (scene bindings).

#include "platform/core/component.h"

namespace rd {

class SaveData;
class SceneObject;

class SettingsInitializerUI : public Behaviour {
 public:
  Ref<SaveData> _saveData;
  Ref<SceneObject> _vibrationEnableBtn;
  Ref<SceneObject> _vibrationDisableBtn;

  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &SettingsInitializerUI::_saveData);
    f.Field("_vibrationEnableBtn", &SettingsInitializerUI::_vibrationEnableBtn);
    f.Field("_vibrationDisableBtn", &SettingsInitializerUI::_vibrationDisableBtn);
  }

  void OnFirstFrame() override;
};

}  // namespace rd
