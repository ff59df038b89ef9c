/*
 * Sets up an attempt at the saved level: checks the saved step against the level's sectors, sets
 * up the level, reports it, clears the kills and puts the player at the current sector's start
 * point with the camera following. The prepare panel then stays up until the start button requests
 * the switch to Game.
 */
#include "flow/prepare.h"

#include <vector>

#include "feel/camera_selector.h"
#include "flow/game.h"
#include "flow/game_states.h"
#include "flow/state_switcher.h"
#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/required_reference.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "player/player_kills_recorder.h"
#include "player/player_provider.h"

namespace rd {

Prepare::Prepare(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher,
                 Ref<PlayerProvider> playerProvider, Ref<LevelProvider> levelProvider,
                 Ref<CameraSelector> cameraSelector, Ref<PlayerKillsRecorder> playerKills,
                 Ref<AnalyticsCustomEvents> analyticsCustomEvents, Ref<SaveData> saveData)
    : GameState(stateSwitcher),
      _menuSwitcher(std::move(menuSwitcher)),
      _cameraSelector(std::move(cameraSelector)),
      _playerProvider(std::move(playerProvider)),
      _levelProvider(std::move(levelProvider)),
      _playerKills(std::move(playerKills)),
      _analyticsCustomEvents(std::move(analyticsCustomEvents)),
      _saveData(std::move(saveData)) {}

// Resets a saved step that would skip every sector. In a level of 5 sectors a step of 4 is kept
// and leaves one to play, while a step of 5 becomes 0.
void Prepare::KeepASectorToPlay() {
  LevelProvider& levels = RequireReference(_levelProvider, kClassName, "_levelProvider");
  // A reference into the record, so the reset below changes the save data itself and not a copy.
  int32_t& step = RequireReference(_saveData, kClassName, "_saveData").saveDataWrapper.LevelCompletedStep;
  // Step 0 skips nothing, so the scene need not be searched.
  if (step <= 0) return;
  // The same sectors, found the same way, as the sectors provider's set-up will find.
  LevelSectorsProvider* provider = levels.world().FindObjectOfType<LevelSectorsProvider>();
  if (!provider) return;  // the set-up reports the missing provider
  std::vector<LevelSector*> sectors;
  provider->object().GetComponentsInChildren(sectors);
  const int32_t count = static_cast<int32_t>(sectors.size());
  if (step < count) return;
  log::Infof("[STATE: Game] Saved step {} leaves no sector of the {} of this level to play; "
             "starting the level from its first sector",
             step, count);
  step = 0;
}

Task<void> Prepare::Start() {
  _stateSwitcher->SetState(static_cast<int>(GameStates::Prepare));
  RequireReference(_menuSwitcher, kClassName, "_menuSwitcher").OpenMenu(MenuType::Prepare);
  // Has to precede Setup, which would otherwise meet a step that leaves no sector to play.
  KeepASectorToPlay();
  LevelProvider& levels = RequireReference(_levelProvider, kClassName, "_levelProvider");
  levels.Setup();
  RequireReference(_analyticsCustomEvents, kClassName, "_analyticsCustomEvents")
      .OnPrepare(levels.Level(), levels.Step());
  RequireReference(_playerKills, kClassName, "_playerKills").ResetKills();
  LevelSectorsProvider& sectors =
      RequireReference(Ref<LevelSectorsProvider>(levels.LevelSectorsProvider()), kClassName,
                       "the level's sectors provider");
  SectorStartPoint& start =
      RequireReference(sectors.CurrentSector().startPoint, kClassName, "startPoint of the current sector");
  PlayerProvider& player = RequireReference(_playerProvider, kClassName, "_playerProvider");
  player.SetupPlayer(start.transform().position());
  // By now the player has been set up at the start point, so the camera is given its target after
  // the move.
  RequireReference(_cameraSelector, kClassName, "_cameraSelector")
      .SetupFollowTarget(RequireReference(player.trPlayer, kClassName, "trPlayer of the player provider"));
  co_return;
}

// Start makes no subscriptions, so there are none to remove here.
Task<void> Prepare::Stop() { co_return; }

void Prepare::StartGame() {
  // Not awaited: a failure of this switch is logged by the task itself.
  [[maybe_unused]] Task<void> detached = _stateSwitcher->SwitchState<Game>();
}

}  // namespace rd
