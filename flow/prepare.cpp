#include "flow/prepare.h"

#include "flow/detail/saved_progress.h"
#include "flow/game.h"
#include "flow/game_states.h"
#include "flow/state_switcher.h"
#include "levels/required_reference.h"

namespace rd {

Prepare::Prepare(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher,
                 Ref<SaveData> saveData, Ref<AnalyticsCustomEvents> analyticsCustomEvents)
    : GameState(stateSwitcher),
      _menuSwitcher(std::move(menuSwitcher)),
      _saveData(std::move(saveData)),
      _analyticsCustomEvents(std::move(analyticsCustomEvents)) {}

Task<void> Prepare::Start() {
  _stateSwitcher->SetState(static_cast<int>(GameStates::Prepare));
  RequireReference(_menuSwitcher, kClassName, "_menuSwitcher").OpenMenu(MenuType::Prepare);
  // _levelProvider.Setup() goes here, before the event reads its Level and Step.
  const detail::SavedProgress progress =
      detail::ReadSavedProgress(RequireReference(_saveData, kClassName, "_saveData"));
  RequireReference(_analyticsCustomEvents, kClassName, "_analyticsCustomEvents")
      .OnPrepare(progress.level, progress.stage);
  // Then: _playerKills.ResetKills(); _playerProvider.SetupPlayer(start point of the current
  // sector); _cameraSelector.SetupFollowTarget(the placed player).
  co_return;
}

Task<void> Prepare::Stop() { co_return; }

void Prepare::StartGame() {
  // Not awaited: a failure of this switch is logged by the task itself.
  [[maybe_unused]] Task<void> detached = _stateSwitcher->SwitchState<Game>();
}

}  // namespace rd
