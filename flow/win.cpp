#include "flow/win.h"

#include "feel/camera_selector.h"
#include "flow/game_states.h"
#include "flow/prepare.h"
#include "flow/state_switcher.h"
#include "levels/level_provider.h"
#include "levels/level_sectors_provider.h"
#include "levels/required_reference.h"
#include "player/player_currency.h"

namespace rd {

Task<void> Win::Start() {
  _stateSwitcher->SetState(static_cast<int>(GameStates::Win));
  RequireReference(_menuSwitcher, kClassName, "_menuSwitcher").OpenMenu(MenuType::Win);
  LevelProvider& levels = RequireReference(_levelProvider, kClassName, "_levelProvider");
  // The level number is still the one just won: the loader advances it only in Stop.
  const int32_t sectors =
      RequireReference(Ref<LevelSectorsProvider>(levels.LevelSectorsProvider()), kClassName,
                       "the level's sectors provider")
          .LevelSectorsCount();
  RequireReference(_analyticsCustomEvents, kClassName, "_analyticsCustomEvents")
      .OnGameComplete(levels.Level(), sectors);
  RequireReference(_cameraSelector, kClassName, "_cameraSelector").DisableDamping();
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
  // the loader has advanced the saved Level, so the money's save below stores both.
  [[maybe_unused]] Task<void> detached = _stateSwitcher->SwitchState<Prepare>();
  RequireReference(_playerCurrency, kClassName, "_playerCurrency").AddRoundCurrencyToSummary();
}

void Win::Continue() {
  RequireReference(_gameSettings, kClassName, "_gameSettings").startWithDash = false;
}

}  // namespace rd
