/*
 * Ends a lost attempt and prepares the next one. The two button operations first write what the
 * next attempt needs, the dash flag and the saved step, and then request the switch; that switch
 * calls Stop, which saves the record and reloads the level.
 */
#include "flow/lose.h"

#include "feel/camera_selector.h"
#include "flow/game.h"
#include "flow/game_states.h"
#include "flow/prepare.h"
#include "flow/state_switcher.h"
#include "levels/level_provider.h"
#include "levels/level_sectors_provider.h"
#include "levels/required_reference.h"
#include "player/player_currency.h"

namespace rd {

Task<void> Lose::Start() {
  _stateSwitcher->SetState(static_cast<int>(GameStates::Lose));
  RequireReference(_menuSwitcher, kClassName, "_menuSwitcher").OpenMenu(MenuType::Lose);
  LevelProvider& levels = RequireReference(_levelProvider, kClassName, "_levelProvider");
  RequireReference(_analyticsCustomEvents, kClassName, "_analyticsCustomEvents")
      .OnGameFail(levels.Level(), levels.Step());
  RequireReference(_cameraSelector, kClassName, "_cameraSelector").DisableDamping();
  co_return;
}

Task<void> Lose::Stop() {
  // Stores the step that the button operation which requested the switch has set.
  RequireReference(_saveData, kClassName, "_saveData").Save();
  // Awaited so that the Start of the next state meets the reloaded level, not the old one.
  co_await RequireReference(_levelLoader, kClassName, "_levelLoader").ReloadLevel();
}

void Lose::NextGame() {
  RequireReference(_gameSettings, kClassName, "_gameSettings").startWithDash = true;
  RequireReference(_saveData, kClassName, "_saveData").saveDataWrapper.LevelCompletedStep = 0;
  RequireReference(_playerCurrency, kClassName, "_playerCurrency").AddRoundCurrencyToSummary();
  // Requested last, because the Stop run by this switch saves the step set above.
  [[maybe_unused]] Task<void> detached = SetPrepareGameState();
}

// The sector counts are read before the switch because its reload replaces the level. With 5
// sectors of which 3 are still active, the saved step becomes 2.
void Lose::Continue() {
  RequireReference(_gameSettings, kClassName, "_gameSettings").startWithDash = false;
  const LevelSectorsProvider& sectors = RequireReference(
      Ref<LevelSectorsProvider>(
          RequireReference(_levelProvider, kClassName, "_levelProvider").LevelSectorsProvider()),
      kClassName, "the level's sectors provider");
  // Sectors skipped at the start of this attempt count as completed too.
  RequireReference(_saveData, kClassName, "_saveData").saveDataWrapper.LevelCompletedStep =
      sectors.LevelSectorsCount() - sectors.ActiveSectorsCount();
  [[maybe_unused]] Task<void> detached = SetPrepareAndGameState();
}

Task<void> Lose::SetPrepareGameState() { co_await _stateSwitcher->SwitchState<Prepare>(); }

// Game is requested only once Prepare has set up the level and placed the player. Prepare's own
// Stop does nothing, so the save and the reload happen once.
Task<void> Lose::SetPrepareAndGameState() {
  co_await _stateSwitcher->SwitchState<Prepare>();
  co_await _stateSwitcher->SwitchState<Game>();
}

}  // namespace rd
