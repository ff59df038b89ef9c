#pragma once
// The state in which a level is played: it records its kind, shows the play panel and reports
// the start of play. Play itself (dashing, sectors, money, the delayed switches to Win and
// Lose) joins it with the player and the sectors.

#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/menu_switcher.h"
#include "levels/save_data.h"

namespace rd {

class Game final : public GameState {
 public:
  static constexpr const char* kClassName = "Game";

  // The player provider, level provider, camera selector, transporter, slow motion, progress
  // bar, round money and settings join the arguments after the menu switcher when they exist;
  // until then the saved record stands in for the level provider's level number and step.
  Game(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
       Ref<AnalyticsCustomEvents> analyticsCustomEvents);

  // Complete at once.
  Task<void> Start() override;
  Task<void> Stop() override;
  void StartGame() override {}
  void NextGame() override {}
  void Continue() override {}

 private:
  Ref<MenuSwitcher> _menuSwitcher;
  // _gameSettings (GameSettings): startWithDash, delayBeforeWin, delayBeforeLose.
  // _playerProvider (PlayerProvider): dashing, turning, death, protection from damage.
  // _levelProvider (LevelProvider): the sectors provider, level number and step.
  // _cameraSelector (CameraSelector): camera damping.
  // _playerTransporter (PlayerTransporter): the sector transition and its events.
  // _slowMotion (SlowMotion): slow motion on death.
  // _levelProgressUI (LevelProgressUI): shown while playing.
  // _playerCurrency (PlayerCurrency): money of the round.
  Ref<SaveData> _saveData;  // stands in for _levelProvider's Level and Step
  Ref<AnalyticsCustomEvents> _analyticsCustomEvents;
};

}  // namespace rd
