#pragma once
// The result state of a lost level: records its kind, shows the lose panel and reports the
// failure. Its next button retries the level from its first sector; its continue button
// resumes it, going through Prepare straight on to Game. Both switches pass through Lose's
// Stop, which saves and reloads the level scene.

#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/menu_switcher.h"
#include "levels/game_settings.h"
#include "levels/level_loader.h"
#include "levels/save_data.h"

namespace rd {

class Lose final : public GameState {
 public:
  static constexpr const char* kClassName = "Lose";

  // The level provider joins the arguments after the level loader, the round money after it,
  // and the camera selector last, when they exist.
  Lose(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
       Ref<LevelLoader> levelLoader, Ref<GameSettings> gameSettings,
       Ref<AnalyticsCustomEvents> analyticsCustomEvents);

  // Completes at once.
  Task<void> Start() override;
  // Completes when the reloaded level scene is active.
  Task<void> Stop() override;
  void StartGame() override {}
  // Retry: arms startWithDash, clears the saved step and switches to Prepare.
  void NextGame() override;
  // Resume: clears startWithDash and switches to Prepare, then to Game.
  void Continue() override;

 private:
  // Awaited here, not by the button: a failure reaches the error log through this task.
  Task<void> SetPrepareGameState();
  Task<void> SetPrepareAndGameState();

  Ref<MenuSwitcher> _menuSwitcher;
  Ref<SaveData> _saveData;
  Ref<LevelLoader> _levelLoader;
  // _levelProvider (LevelProvider): level number, step and the cleared sectors for Continue.
  // _playerCurrency (PlayerCurrency): adds the round's money to the saved total on NextGame.
  Ref<GameSettings> _gameSettings;
  Ref<AnalyticsCustomEvents> _analyticsCustomEvents;
  // _cameraSelector (CameraSelector): damping off while the panel is shown.
};

}  // namespace rd
