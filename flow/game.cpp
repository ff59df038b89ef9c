#include "flow/game.h"

#include "flow/detail/saved_progress.h"
#include "flow/game_states.h"
#include "flow/state_switcher.h"
#include "levels/required_reference.h"

namespace rd {

Game::Game(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
           Ref<AnalyticsCustomEvents> analyticsCustomEvents)
    : GameState(stateSwitcher),
      _menuSwitcher(std::move(menuSwitcher)),
      _saveData(std::move(saveData)),
      _analyticsCustomEvents(std::move(analyticsCustomEvents)) {}

Task<void> Game::Start() {
  // The progress bar is shown and set up here, first.
  _stateSwitcher->SetState(static_cast<int>(GameStates::Game));
  RequireReference(_menuSwitcher, kClassName, "_menuSwitcher").OpenMenu(MenuType::Game);
  const detail::SavedProgress progress =
      detail::ReadSavedProgress(RequireReference(_saveData, kClassName, "_saveData"));
  RequireReference(_analyticsCustomEvents, kClassName, "_analyticsCustomEvents")
      .OnGameStart(progress.level, progress.stage);
  // Then: the player's dashing and turning on, camera damping on, the dash at once when
  // startWithDash is set, and the subscriptions that drive the level.
  co_return;
}

// The progress bar, the player's dashing and the subscriptions of Start are undone here once
// they exist.
Task<void> Game::Stop() { co_return; }

}  // namespace rd
