/*
 * Connects game events and button clicks to the haptics service through two small gates, Vibrate
 * and Play, which both ask Enabled first. OnActivate collects the connections in subscriptions_
 * and OnDeactivate drops them together, so signals have an effect only while the component is
 * active. The two switch methods write to the same saved record that Enabled reads, so a change
 * counts from the next signal.
 */
#include "feel/haptic_feedback.h"

#include "enemies/destructible.h"
#include "enemies/enemy_provider.h"
#include "levels/required_reference.h"
#include "levels/save_data.h"
#include "platform/core/world.h"
#include "platform/haptics/haptics.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"
#include "player/dash_player_provider.h"
#include "player/sling_behaviour.h"
#include "player/sling_player_provider.h"

namespace rd {

bool VibrationActivator::Enabled() const {
  return RequireReference(_saveData, *this, "_saveData").saveDataWrapper.VibrationsEnabled;
}

void VibrationActivator::Vibrate() const {
  if (Enabled()) world().Service<Haptics>().Vibrate();
}

void VibrationActivator::Play(HapticType type) const {
  if (Enabled()) world().Service<Haptics>().Play(type, /*fallbackToVibrate=*/false, /*rumbleController=*/false);
}

// The handlers capture this, so the connections must not outlast the component. Nothing is cleared
// here: a second activation without OnDeactivate in between would make each signal vibrate twice.
void VibrationActivator::OnActivate() {
  subscriptions_.push_back(EnemyProvider::OnDashed.Subscribe([this] { Vibrate(); }));
  subscriptions_.push_back(Destructible::OnDestroed.Subscribe([this] { Vibrate(); }));
  subscriptions_.push_back(SlingBehaviour::OnSlingBegin.Subscribe([this] { Play(_beginDash); }));
  subscriptions_.push_back(SlingPlayerProvider::OnSlingPlayerDied.Subscribe([this] { Play(_playerDied); }));
  subscriptions_.push_back(DashPlayerProvider::OnPlayerDashed.Subscribe([this] { Vibrate(); }));
  subscriptions_.push_back(DashPlayerProvider::OnPlayerDied.Subscribe([this] { Play(_playerDied); }));
  subscriptions_.push_back(
      RequireReference(_joystick, *this, "_joystick").OnPointerDown.Subscribe([this] { Play(_tap); }));
  // The index goes into the reference's name, so an empty second entry is reported as
  // _uiButtons/1.
  for (size_t i = 0; i < _uiButtons.size(); ++i)
    subscriptions_.push_back(RequireReference(_uiButtons[i], *this, "_uiButtons/" + std::to_string(i))
                                 .OnClicked.Subscribe([this] { Vibrate(); }));
}

void VibrationActivator::OnDeactivate() { subscriptions_.clear(); }

void VibrationActivator::EnableVibrations() {
  SaveData& save = RequireReference(_saveData, *this, "_saveData");
  // Set before Save, so that the record being written already holds the new value.
  save.saveDataWrapper.VibrationsEnabled = true;
  save.Save();
  world().Service<Haptics>().Vibrate();
}

void VibrationActivator::DisableVibrations() {
  SaveData& save = RequireReference(_saveData, *this, "_saveData");
  save.saveDataWrapper.VibrationsEnabled = false;
  save.Save();
}

}  // namespace rd
