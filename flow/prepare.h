#pragma once
// The state that opens every attempt at a level, right after a level scene has loaded: it
// records its kind, shows the start panel and reports the attempt; the start button goes on
// to the Game state.

#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/menu_switcher.h"
#include "levels/save_data.h"

namespace rd {

class Prepare final : public GameState {
 public:
  static constexpr const char* kClassName = "Prepare";

  // The player provider, level provider, camera selector and kill counter join the arguments
  // after the menu switcher when they exist; until then the saved record stands in for the
  // level provider's level number and step.
  Prepare(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
          Ref<AnalyticsCustomEvents> analyticsCustomEvents);

  // Completes at once.
  Task<void> Start() override;
  Task<void> Stop() override;
  // Requests the switch to Game without awaiting it; Prepare's Stop and Game's Start complete
  // at once, so the switch has finished when this returns.
  void StartGame() override;
  void NextGame() override {}
  void Continue() override {}

 private:
  Ref<MenuSwitcher> _menuSwitcher;
  // _cameraSelector (CameraSelector): points the cameras at the placed player.
  // _playerProvider (PlayerProvider): places the player at the current sector's start point.
  // _levelProvider (LevelProvider): sets up the sectors; level number and step.
  // _playerKills (PlayerKillsRecorder): reset for each attempt.
  Ref<SaveData> _saveData;  // stands in for _levelProvider's Level and Step
  Ref<AnalyticsCustomEvents> _analyticsCustomEvents;
};

}  // namespace rd
