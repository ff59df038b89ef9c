#include "flow/win.h"

#include "flow/detail/saved_progress.h"
#include "flow/game_states.h"
#include "flow/prepare.h"
#include "flow/state_switcher.h"
#include "levels/required_reference.h"

namespace rd {

Win::Win(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
         Ref<LevelLoader> levelLoader, Ref<GameSettings> gameSettings,
         Ref<AnalyticsCustomEvents> analyticsCustomEvents)
    : GameState(stateSwitcher),
      _menuSwitcher(std::move(menuSwitcher)),
      _saveData(std::move(saveData)),
      _levelLoader(std::move(levelLoader)),
      _gameSettings(std::move(gameSettings)),
      _analyticsCustomEvents(std::move(analyticsCustomEvents)) {}

Task<void> Win::Start() {
  _stateSwitcher->SetState(static_cast<int>(GameStates::Win));
  RequireReference(_menuSwitcher, kClassName, "_menuSwitcher").OpenMenu(MenuType::Win);
  // The stage is to be the level's sector count; the saved step + 1 stands in for it.
  const detail::SavedProgress progress =
      detail::ReadSavedProgress(RequireReference(_saveData, kClassName, "_saveData"));
  RequireReference(_analyticsCustomEvents, kClassName, "_analyticsCustomEvents")
      .OnGameComplete(progress.level, progress.stage);
  // _cameraSelector.DisableDamping() goes here.
  co_return;
}

Task<void> Win::Stop() {
  SaveData& save = RequireReference(_saveData, kClassName, "_saveData");
  save.saveDataWrapper.LevelCompletedStep = 0;
  save.Save();
  co_await RequireReference(_levelLoader, kClassName, "_levelLoader").LoadNextLevel();
}

void Win::NextGame() {
  RequireReference(_gameSettings, kClassName, "_gameSettings").startWithDash = true;
  // Not awaited: it returns at the first wait of the level loading, by when Stop has saved and
  // the loader has advanced the saved Level.
  [[maybe_unused]] Task<void> detached = _stateSwitcher->SwitchState<Prepare>();
  // _playerCurrency.AddRoundCurrencyToSummary() goes here; its save then stores the advanced
  // Level with the new money total.
}

void Win::Continue() {
  RequireReference(_gameSettings, kClassName, "_gameSettings").startWithDash = false;
}

}  // namespace rd
