/*
 * Gathers the eight collaborators a result state works with and passes the state switcher on to
 * GameState; it adds no behaviour of its own. A derived state such as Win takes over the
 * constructor with a using-declaration and reads the protected references directly, putting each
 * through RequireReference where it is used.
 */
#pragma once
// What the two result states, Win and Lose, are given: the same collaborators, through the same
// constructor, in the order the controller passes them.

#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/menu_switcher.h"
#include "levels/game_settings.h"
#include "levels/level_loader.h"
#include "levels/save_data.h"

namespace rd {

// Named only inside Ref here, so a source file that calls into one of them includes its header
// itself, as Win's does for LevelProvider.
class CameraSelector;
class LevelProvider;
class PlayerCurrency;

class ResultState : public GameState {
 public:
  ResultState(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
              Ref<LevelLoader> levelLoader, Ref<LevelProvider> levelProvider,
              Ref<PlayerCurrency> playerCurrency, Ref<GameSettings> gameSettings,
              Ref<AnalyticsCustomEvents> analyticsCustomEvents, Ref<CameraSelector> cameraSelector)
      : GameState(stateSwitcher),
        _menuSwitcher(std::move(menuSwitcher)),
        _saveData(std::move(saveData)),
        _levelLoader(std::move(levelLoader)),
        _levelProvider(std::move(levelProvider)),
        _playerCurrency(std::move(playerCurrency)),
        _gameSettings(std::move(gameSettings)),
        _analyticsCustomEvents(std::move(analyticsCustomEvents)),
        _cameraSelector(std::move(cameraSelector)) {}

 protected:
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
