#pragma once
// The state that opens every attempt at a level, right after a level scene has loaded: it sets
// up the level's sectors (skipping those the saved step says are cleared), reports the attempt,
// resets the kill counter, places the player at the current sector's start point, points the
// cameras at it and shows the start panel. The start button goes on to the Game state.
//
// A saved step that leaves no sector to play starts the level from its first sector instead
// (logged): there would be no start point for the player.

#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/menu_switcher.h"
#include "levels/save_data.h"

namespace rd {

class CameraSelector;
class LevelProvider;
class PlayerKillsRecorder;
class PlayerProvider;

class Prepare final : public GameState {
 public:
  static constexpr const char* kClassName = "Prepare";

  Prepare(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher,
          Ref<PlayerProvider> playerProvider, Ref<LevelProvider> levelProvider,
          Ref<CameraSelector> cameraSelector, Ref<PlayerKillsRecorder> playerKills,
          Ref<AnalyticsCustomEvents> analyticsCustomEvents, Ref<SaveData> saveData);

  // Completes at once.
  Task<void> Start() override;
  Task<void> Stop() override;
  // Requests the switch to Game without awaiting it; Prepare's Stop and Game's Start complete
  // at once, so the switch has finished when this returns.
  void StartGame() override;
  void NextGame() override {}
  void Continue() override {}

 private:
  // Clears a saved step that is not below the level's sector count, before the sectors are set up.
  void KeepASectorToPlay();

  Ref<MenuSwitcher> _menuSwitcher;
  Ref<CameraSelector> _cameraSelector;
  Ref<PlayerProvider> _playerProvider;
  Ref<LevelProvider> _levelProvider;
  Ref<PlayerKillsRecorder> _playerKills;
  Ref<AnalyticsCustomEvents> _analyticsCustomEvents;
  // The saved record, whose step KeepASectorToPlay may clear.
  Ref<SaveData> _saveData;
};

}  // namespace rd
