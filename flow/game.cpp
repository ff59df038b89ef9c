/*
 * Runs one attempt at a level, from the moment play begins until it is won or lost. Start prepares
 * the screen, player and camera, then subscribes to the events that drive the rest; Stop undoes
 * this and disconnects them. Sector completions carry the player onward, while a death or a
 * completed level fixes _outcome, waits, and switches to the next state. Handlers can still be
 * waiting when the attempt ends, so _attempt, _playing and _transitions let them find out whether
 * their work still matters.
 */
#include "flow/game.h"

#include "enemies/money_stack.h"
#include "feel/camera_selector.h"
#include "feel/slow_motion.h"
#include "flow/game_states.h"
#include "flow/lose.h"
#include "flow/state_switcher.h"
#include "flow/win.h"
#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/player_transporter.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/tasks/waits.h"
#include "player/dash_player_provider.h"
#include "player/player_currency.h"
#include "player/player_provider.h"
#include "ui/health_bar_ui.h"
#include "ui/level_progress_ui.h"

namespace rd {

Game::Game(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher,
           Ref<PlayerProvider> playerProvider, Ref<LevelProvider> levelProvider,
           Ref<CameraSelector> cameraSelector, Ref<PlayerTransporter> playerTransporter,
           Ref<SlowMotion> slowMotion, Ref<LevelProgressUI> levelProgressUI,
           Ref<PlayerCurrency> playerCurrency, Ref<GameSettings> gameSettings,
           Ref<AnalyticsCustomEvents> analyticsCustomEvents)
    : GameState(stateSwitcher),
      _menuSwitcher(std::move(menuSwitcher)),
      _gameSettings(std::move(gameSettings)),
      _playerProvider(std::move(playerProvider)),
      _levelProvider(std::move(levelProvider)),
      _cameraSelector(std::move(cameraSelector)),
      _playerTransporter(std::move(playerTransporter)),
      _slowMotion(std::move(slowMotion)),
      _levelProgressUI(std::move(levelProgressUI)),
      _playerCurrency(std::move(playerCurrency)),
      _analyticsCustomEvents(std::move(analyticsCustomEvents)) {}

Task<void> Game::Start() {
  // Gives the attempt a number of its own. The delayed handlers copy it before they wait and pass
  // it to Playing afterwards, so one left over from an earlier attempt can be told apart.
  ++_attempt;
  _playing = true;
  _outcome = Outcome::Open;

  LevelProgressUI& bar = RequireReference(_levelProgressUI, kClassName, "_levelProgressUI");
  LevelProvider& levels = RequireReference(_levelProvider, kClassName, "_levelProvider");
  bar.object().SetActive(true);
  bar.Setup(levels);
  HealthBarUI::ShowAll(bar.world(), true);
  _stateSwitcher->SetState(static_cast<int>(GameStates::Game));
  RequireReference(_menuSwitcher, kClassName, "_menuSwitcher").OpenMenu(MenuType::Game);
  RequireReference(_analyticsCustomEvents, kClassName, "_analyticsCustomEvents")
      .OnGameStart(levels.Level(), levels.Step());
  PlayerProvider& player = RequireReference(_playerProvider, kClassName, "_playerProvider");
  player.ActivatePlayerDashBehaviour();
  player.ActivatePlayerLookAtTarget();
  CameraSelector& cameras = RequireReference(_cameraSelector, kClassName, "_cameraSelector");
  cameras.EnableDamping();
  if (RequireReference(_gameSettings, kClassName, "_gameSettings").startWithDash)
    RequireReference(Ref<DashPlayerProvider>(player.Player()), kClassName, "Player of the player provider")
        .DashToNearestTarget();

  // The bare pointer is wrapped in a Ref so that a missing provider goes through the same named
  // check as the fields.
  LevelSectorsProvider& sectors =
      RequireReference(Ref<LevelSectorsProvider>(levels.LevelSectorsProvider()), kClassName,
                       "the level's sectors provider");
  PlayerTransporter& transporter =
      RequireReference(_playerTransporter, kClassName, "_playerTransporter");
  // The handlers below reach their collaborators through the state's Refs: an event may come
  // after one of them has gone.
  _subscriptions = {
      player.OnDie.Subscribe([this] { [[maybe_unused]] Task<void> t = OnPlayerDied(); }),
      sectors.OnLevelComplete.Subscribe([this] { [[maybe_unused]] Task<void> t = OnLevelComplete(); }),
      sectors.OnSectorComplete.Subscribe([this](LevelSector& completed, LevelSector& current) {
        // An event handler cannot await, so it starts the coroutine and drops the handle. Nobody
        // waits for the result, which is why each coroutine checks the state again after its own
        // wait.
        [[maybe_unused]] Task<void> t = OnSectorComplete(completed, current);
      }),
      transporter.OnTransitionBegin.Subscribe([this] {
        // Control is taken away here for the length of the transition and given back by the
        // OnTransitionEnd handlers below.
        if (PlayerProvider* p = _playerProvider.get()) p->DisablePlayerDashBehaviour();
      }),
      transporter.OnTransitionBegin.Subscribe([this] {
        if (PlayerProvider* p = _playerProvider.get()) p->DisablePlayerLookAtTarget();
      }),
      transporter.OnTransitionFadeIn.Subscribe([this] {
        // Damping goes off only at the fade-in, later than the player's control, and comes back at
        // the end of the transition.
        if (CameraSelector* c = _cameraSelector.get()) c->DisableDamping();
      }),
      transporter.OnTransitionEnd.Subscribe([this] {
        if (PlayerProvider* p = _playerProvider.get()) p->ActivatePlayerDashBehaviour();
      }),
      transporter.OnTransitionEnd.Subscribe([this] {
        if (PlayerProvider* p = _playerProvider.get()) p->ActivatePlayerLookAtTarget();
      }),
      transporter.OnTransitionEnd.Subscribe([this] {
        if (CameraSelector* c = _cameraSelector.get()) c->EnableDamping();
      }),
      MoneyStack::OnMoneyStackAppend.Subscribe([this](int value) { OnMoneyAdd(value); }),
  };
  co_return;
}

Task<void> Game::Stop() {
  // Cleared before anything else, so a win or loss still in its delay finds the attempt over and
  // does not switch state.
  _playing = false;
  // A transition still under way belongs to this attempt: it must not darken the next one.
  RequireReference(_playerTransporter, kClassName, "_playerTransporter").EndTransition();
  LevelProgressUI& bar = RequireReference(_levelProgressUI, kClassName, "_levelProgressUI");
  bar.object().SetActive(false);
  HealthBarUI::ShowAll(bar.world(), false);
  // Comes after EndTransition on purpose: the subscriptions are still connected there, and an
  // OnTransitionEnd raised by it would switch the dash back on.
  RequireReference(_playerProvider, kClassName, "_playerProvider").DisablePlayerDashBehaviour();
  for (Connection& subscription : _subscriptions) subscription.Disconnect();
  co_return;
}

// Connected only between Start and Stop, so money appended outside an attempt does not reach the
// round currency from here.
void Game::OnMoneyAdd(int value) {
  RequireReference(_playerCurrency, kClassName, "_playerCurrency").ApplyToRoundCurrency(value);
}

Task<void> Game::OnSectorComplete(LevelSector& completedSector, LevelSector& /*currentSector*/) {
  // Once the attempt is decided nobody is carried on: a player who died in the frame of the
  // sector's last kill stays dead where it lies.
  if (_outcome != Outcome::Open) co_return;
  DashPlayerProvider& player = RequireReference(
      Ref<DashPlayerProvider>(RequireReference(_playerProvider, kClassName, "_playerProvider").Player()),
      kClassName, "Player of the player provider");
  // Held as Refs because the wait below spans many frames, in which the player or a sector's
  // objects may be destroyed; the player is looked up again afterwards.
  const Ref<DashPlayerProvider> target(&player);
  const Ref<SectorExit> exit(completedSector.sectorExit.get());
  LevelSectorsProvider& sectors = RequireReference(
      Ref<LevelSectorsProvider>(
          RequireReference(_levelProvider, kClassName, "_levelProvider").LevelSectorsProvider()),
      kClassName, "the level's sectors provider");
  // The exit belongs to the sector just completed, but the start point is taken from the
  // provider's current sector, so the provider must have moved on before it raises the event.
  const Ref<SectorStartPoint> start(sectors.CurrentSector().startPoint.get());

  player.PlayerImmutableFromDamage(true);
  // Suppose this transition takes number 4 and another sector is completed during the wait, taking
  // 5. When the first resumes, 4 no longer equals 5 and it returns, and the second one lifts the
  // protection.
  const uint64_t transition = ++_transitions;
  co_await RequireReference(_playerTransporter, kClassName, "_playerTransporter")
      .StartTransition(target, _cameraSelector, exit, start);
  // A failed transition skips this and leaves the player immune; one superseded by a later
  // transition leaves the protection to that one.
  if (transition != _transitions) co_return;
  if (DashPlayerProvider* p = target.get()) p->PlayerImmutableFromDamage(false);
}

Task<void> Game::OnLevelComplete() {
  if (_outcome != Outcome::Open) co_return;
  // Decided before the wait, so a death during the delay returns at the first check of
  // OnPlayerDied and cannot turn the win into a loss. If both events come in one frame, the
  // handler that runs first settles it.
  _outcome = Outcome::Won;
  const uint64_t attempt = _attempt;
  co_await Delay(SecondsToMs(RequireReference(_gameSettings, kClassName, "_gameSettings").delayBeforeWin));
  // If attempt 3 was stopped and attempt 4 started during the delay, the copy still says 3, and
  // this handler must not end the new attempt.
  if (!Playing(attempt)) co_return;
  co_await _stateSwitcher->SwitchState<Win>();
}

Task<void> Game::OnPlayerDied() {
  if (_outcome != Outcome::Open) co_return;
  // Set before the transition is ended, so a sector completed from here on no longer moves the
  // player.
  _outcome = Outcome::Lost;
  const uint64_t attempt = _attempt;
  // A dead player is not carried on to the next sector.
  RequireReference(_playerTransporter, kClassName, "_playerTransporter").EndTransition();
  // Returns at once, so delayBeforeLose runs alongside the slow motion and not after it. With
  // SlowMotion's default times the effect lasts 0.2 + 0.3 + 0.1 = 0.6 real seconds.
  RequireReference(_slowMotion, kClassName, "_slowMotion").ActivateSlowMotion();
  co_await Delay(SecondsToMs(RequireReference(_gameSettings, kClassName, "_gameSettings").delayBeforeLose));
  if (!Playing(attempt)) co_return;
  co_await _stateSwitcher->SwitchState<Lose>();
}

}  // namespace rd
