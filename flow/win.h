#pragma once
// The result state of a won level: records its kind, shows the win panel, reports the
// completion with the level's sector count and switches camera damping off. Its next button
// goes on to the next level: the switch to Prepare passes through Win's Stop, which clears the
// saved step, saves and loads the next level scene; then the round's money joins the saved
// total (that save stores the advanced level too).

#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/menu_switcher.h"
#include "levels/game_settings.h"
#include "levels/level_loader.h"
#include "levels/save_data.h"

namespace rd {

class CameraSelector;
class LevelProvider;
class PlayerCurrency;

class Win final : public GameState {
 public:
  static constexpr const char* kClassName = "Win";

  Win(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
      Ref<LevelLoader> levelLoader, Ref<LevelProvider> levelProvider,
      Ref<PlayerCurrency> playerCurrency, Ref<GameSettings> gameSettings,
      Ref<AnalyticsCustomEvents> analyticsCustomEvents, Ref<CameraSelector> cameraSelector);

  // Completes at once.
  Task<void> Start() override;
  // Completes when the next level scene is loaded and active.
  Task<void> Stop() override;
  void StartGame() override {}
  // Arms startWithDash, requests the switch to Prepare without awaiting it, then adds the
  // round's money to the saved total.
  void NextGame() override;
  // Clears startWithDash; no switch, no save.
  void Continue() override;

 private:
  Ref<MenuSwitcher> _menuSwitcher;
  Ref<SaveData> _saveData;
  Ref<LevelLoader> _levelLoader;
  Ref<LevelProvider> _levelProvider;
  Ref<PlayerCurrency> _playerCurrency;
  Ref<GameSettings> _gameSettings;
  Ref<AnalyticsCustomEvents> _analyticsCustomEvents;
  Ref<CameraSelector> _cameraSelector;
};

}  // namespace rd
