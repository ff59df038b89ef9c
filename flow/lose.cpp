#include "flow/lose.h"

#include "flow/detail/saved_progress.h"
#include "flow/game.h"
#include "flow/game_states.h"
#include "flow/prepare.h"
#include "flow/state_switcher.h"
#include "levels/required_reference.h"

namespace rd {

Lose::Lose(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
           Ref<LevelLoader> levelLoader, Ref<GameSettings> gameSettings,
           Ref<AnalyticsCustomEvents> analyticsCustomEvents)
    : GameState(stateSwitcher),
      _menuSwitcher(std::move(menuSwitcher)),
      _saveData(std::move(saveData)),
      _levelLoader(std::move(levelLoader)),
      _gameSettings(std::move(gameSettings)),
      _analyticsCustomEvents(std::move(analyticsCustomEvents)) {}

Task<void> Lose::Start() {
  _stateSwitcher->SetState(static_cast<int>(GameStates::Lose));
  RequireReference(_menuSwitcher, kClassName, "_menuSwitcher").OpenMenu(MenuType::Lose);
  const detail::SavedProgress progress =
      detail::ReadSavedProgress(RequireReference(_saveData, kClassName, "_saveData"));
  RequireReference(_analyticsCustomEvents, kClassName, "_analyticsCustomEvents")
      .OnGameFail(progress.level, progress.stage);
  // _cameraSelector.DisableDamping() goes here.
  co_return;
}

Task<void> Lose::Stop() {
  // Stores the step that the button operation which requested the switch has set.
  RequireReference(_saveData, kClassName, "_saveData").Save();
  co_await RequireReference(_levelLoader, kClassName, "_levelLoader").ReloadLevel();
}

void Lose::NextGame() {
  RequireReference(_gameSettings, kClassName, "_gameSettings").startWithDash = true;
  RequireReference(_saveData, kClassName, "_saveData").saveDataWrapper.LevelCompletedStep = 0;
  // _playerCurrency.AddRoundCurrencyToSummary() goes here.
  [[maybe_unused]] Task<void> detached = SetPrepareGameState();
}

void Lose::Continue() {
  RequireReference(_gameSettings, kClassName, "_gameSettings").startWithDash = false;
  // The saved step becomes the number of completed sectors (the sectors provider's
  // LevelSectorsCount - ActiveSectorsCount) here; until then the saved step is kept.
  [[maybe_unused]] Task<void> detached = SetPrepareAndGameState();
}

Task<void> Lose::SetPrepareGameState() { co_await _stateSwitcher->SwitchState<Prepare>(); }

Task<void> Lose::SetPrepareAndGameState() {
  co_await _stateSwitcher->SwitchState<Prepare>();
  co_await _stateSwitcher->SwitchState<Game>();
}

}  // namespace rd
