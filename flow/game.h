#pragma once
// The state in which a level is played. Start shows the progress bar, the level's health bars
// and the play panel, reports the start of play, lets the player dash and turn, switches
// camera damping on, dashes at once when startWithDash is set, and subscribes to what drives
// the level: round money, sector completion (the transition, with the player immune
// meanwhile), level completion (Win after delayBeforeWin) and the player's death (slow motion,
// Lose after delayBeforeLose). Both delays count real time. Stop hides the bars, stops the
// player's dashing and removes every subscription of Start.
//
// One outcome per attempt: once the level is completed or the player has died, the other
// handler does nothing, and a delayed switch whose attempt is no longer the current one (the
// state stopped meanwhile) is dropped. Without this a death during the win delay would start
// Lose after Win, load the next level and then show the lose panel. A decided attempt starts
// no transition, the player's death ends a running one, and so does Stop: a transition never
// outlives its attempt (its fade would stay black over the next one).

#include <array>
#include <cstdint>

#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/menu_switcher.h"
#include "levels/game_settings.h"
#include "platform/events/event.h"

namespace rd {

class CameraSelector;
class LevelProgressUI;
class LevelProvider;
class LevelSector;
class PlayerCurrency;
class PlayerProvider;
class PlayerTransporter;
class SlowMotion;

class Game final : public GameState {
 public:
  static constexpr const char* kClassName = "Game";

  Game(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher,
       Ref<PlayerProvider> playerProvider, Ref<LevelProvider> levelProvider,
       Ref<CameraSelector> cameraSelector, Ref<PlayerTransporter> playerTransporter,
       Ref<SlowMotion> slowMotion, Ref<LevelProgressUI> levelProgressUI,
       Ref<PlayerCurrency> playerCurrency, Ref<GameSettings> gameSettings,
       Ref<AnalyticsCustomEvents> analyticsCustomEvents);

  // Complete at once.
  Task<void> Start() override;
  Task<void> Stop() override;
  void StartGame() override {}
  void NextGame() override {}
  void Continue() override {}

 private:
  enum class Outcome { Open, Won, Lost };

  void OnMoneyAdd(int value);
  // Started by the events and awaited by nobody; a failure goes to the error log.
  Task<void> OnSectorComplete(LevelSector& completedSector, LevelSector& currentSector);
  Task<void> OnLevelComplete();
  Task<void> OnPlayerDied();
  // True while the attempt `attempt` is the one being played.
  bool Playing(uint64_t attempt) const { return _playing && _attempt == attempt; }

  Ref<MenuSwitcher> _menuSwitcher;
  Ref<GameSettings> _gameSettings;
  Ref<PlayerProvider> _playerProvider;
  Ref<LevelProvider> _levelProvider;
  Ref<CameraSelector> _cameraSelector;
  Ref<PlayerTransporter> _playerTransporter;
  Ref<SlowMotion> _slowMotion;
  Ref<LevelProgressUI> _levelProgressUI;
  Ref<PlayerCurrency> _playerCurrency;
  Ref<AnalyticsCustomEvents> _analyticsCustomEvents;

  // The ten subscriptions of Start, in the order made and removed.
  std::array<Connection, 10> _subscriptions;
  bool _playing = false;
  uint64_t _attempt = 0;  // counts the starts, so a handler knows its attempt has ended
  uint64_t _transitions = 0;  // counts the transitions started, so only the last lifts the immunity
  Outcome _outcome = Outcome::Open;
};

}  // namespace rd
