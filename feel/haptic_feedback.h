#pragma once
// VibrationActivator: vibrates the phone on the game-wide signals of launches, hits,
// deaths and broken props, on joystick presses and on clicks of the listed buttons, each
// only while the saved VibrationsEnabled switch is on (read at every signal). It also owns
// the switch: the settings panel's buttons call EnableVibrations and DisableVibrations.

#include <vector>

#include "platform/core/component.h"
#include "platform/events/event.h"
#include "platform/haptics/haptic_type.h"

namespace rd {

class Button;
class Joystick;
class SaveData;

class VibrationActivator : public Behaviour {
 public:
  Ref<SaveData> _saveData;
  Ref<Joystick> _joystick;
  HapticType _tap = HapticType::Selection;
  HapticType _beginDash = HapticType::Selection;
  HapticType _playerDied = HapticType::Selection;
  std::vector<Ref<Button>> _uiButtons;

  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &VibrationActivator::_saveData);
    f.Field("_joystick", &VibrationActivator::_joystick);
    f.Field("_tap", &VibrationActivator::_tap);
    f.Field("_beginDash", &VibrationActivator::_beginDash);
    f.Field("_playerDied", &VibrationActivator::_playerDied);
    f.Field("_uiButtons", &VibrationActivator::_uiButtons);
    f.Op("EnableVibrations", &VibrationActivator::EnableVibrations);
    f.Op("DisableVibrations", &VibrationActivator::DisableVibrations);
  }

  // Switches vibration on, saves, and vibrates once whatever the switch said before.
  void EnableVibrations();
  // Switches vibration off and saves.
  void DisableVibrations();

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool Enabled() const;
  void Vibrate() const;
  void Play(HapticType type) const;

  std::vector<Connection> subscriptions_;
};

}  // namespace rd
