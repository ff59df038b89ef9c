/*
 * Runs the game as a small state machine: the start-up prepares the save record, loads the level
 * and builds the states, then a switch stops the current state, starts the requested one and makes
 * it current. The states receive this controller as their switcher and call back into it to
 * request the next switch. Button presses go through ButtonTarget, which reads the count that
 * SwitchUnderWay keeps and holds them back during a switch.
 */
#include "flow/game_behaviour.h"

#include <cassert>

#include "flow/game.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "levels/required_reference.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace rd {

// Counts a switch as under way for its lifetime in the switch's frame. The frame may be freed
// after the controller (a world shutting down frees parked tasks last), hence the Ref.
class GameBehaviour::SwitchUnderWay {
 public:
  explicit SwitchUnderWay(GameBehaviour& controller) : controller_(&controller) {
    ++controller.switches_under_way_;
  }
  ~SwitchUnderWay() {
    if (GameBehaviour* c = controller_.get()) --c->switches_under_way_;
  }
  // A copy would lower the count a second time for a single raise.
  SwitchUnderWay(const SwitchUnderWay&) = delete;
  SwitchUnderWay& operator=(const SwitchUnderWay&) = delete;

 private:
  Ref<GameBehaviour> controller_;
};

GameBehaviour::GameBehaviour() = default;
GameBehaviour::~GameBehaviour() = default;

void GameBehaviour::OnFirstFrame() { Run(StartUp()); }

void GameBehaviour::SaveDataSetup() {
  // A record missing from the scene fails here, so the rest of the start-up can use _saveData
  // without a check.
  SaveData& save = RequireReference(_saveData, *this, "_saveData");
  // A level list that cannot be played ends the run before the first save.
  save.CheckInitialRecord();
  save.Initialize();
}

Task<void> GameBehaviour::StartUp() {
  SaveDataSetup();
  RequireReference(_levelProgressUI, *this, "_levelProgressUI").object().SetActive(false);
  // Has to be found before the states are built, since their constructors are handed this
  // reference.
  _menuSwitcher = world().FindObjectOfType<MenuSwitcher>();
  // Every run begins the saved level at its first sector; the file keeps its step until the
  // next save.
  _saveData->saveDataWrapper.LevelCompletedStep = 0;
  RequireReference(_analyticsCustomEvents, *this, "_analyticsCustomEvents").Initialize();
  // Until this completes _currentState is null, so button presses are dropped without a log line.
  co_await RequireReference(_levelLoader, *this, "_levelLoader").FirstLaunch();

  // Prepare has to come first because the first start takes the front element; later switches look
  // the states up by class, not by position.
  std::vector<std::unique_ptr<GameState>> states;
  states.push_back(std::make_unique<Prepare>(this, _menuSwitcher, _playerProvider, _levelProvider,
                                             _cameraSelector, _playerKills,
                                             _analyticsCustomEvents, _saveData));
  states.push_back(std::make_unique<Game>(this, _menuSwitcher, _playerProvider, _levelProvider,
                                          _cameraSelector, _playerTransporter, _slowMotion,
                                          _levelProgressUI, _playerCurrency, _gameSettings,
                                          _analyticsCustomEvents));
  states.push_back(std::make_unique<Lose>(this, _menuSwitcher, _saveData, _levelLoader,
                                          _levelProvider, _playerCurrency, _gameSettings,
                                          _analyticsCustomEvents, _cameraSelector));
  states.push_back(std::make_unique<Win>(this, _menuSwitcher, _saveData, _levelLoader,
                                         _levelProvider, _playerCurrency, _gameSettings,
                                         _analyticsCustomEvents, _cameraSelector));
  _allGameStates = std::move(states);

  // The first start goes around SwitchState: no log line, no Stop.
  _currentState = _allGameStates.front().get();
  co_await _currentState->Start();
}

Task<void> GameBehaviour::SwitchStateTo(StateClass target) {
  log::Info(std::string("[STATE: Game] Set state to ") + target.name);
  GameState* next = nullptr;
  for (const auto& state : _allGameStates) {
    if (target.matches(*state)) {
      next = state.get();
      break;
    }
  }
  assert(_currentState && "a state switch before the start-up has built the states");
  assert(next && "a state switch to a class the controller has no state of");
  // A count rather than a flag allows for overlapping switches: two at once give 2, then 1, then
  // 0, and the buttons stay blocked until the last one ends.
  SwitchUnderWay busy(*this);
  co_await _currentState->Stop();
  co_await next->Start();
  // Moves only after Start has completed, so a Stop or Start that fails leaves the old state
  // current.
  _currentState = next;
}

// The index is a GameStates number, not a list position: Lose passes 4 although it sits at index 2
// of _allGameStates.
void GameBehaviour::SetState(int stateIndex) { _gameState = static_cast<GameStates>(stateIndex); }

GameState* GameBehaviour::ButtonTarget(const char* operation) const {
  if (!_currentState) return nullptr;
  if (switches_under_way_ > 0) {
    log::Infof("[STATE: Game] {} ignored: a state switch is under way", operation);
    return nullptr;
  }
  return _currentState;
}

void GameBehaviour::StartGame() {
  if (GameState* state = ButtonTarget("StartGame")) state->StartGame();
}

void GameBehaviour::NextGame() {
  if (GameState* state = ButtonTarget("NextGame")) state->NextGame();
}

void GameBehaviour::Continue() {
  if (GameState* state = ButtonTarget("Continue")) state->Continue();
}

// Unset references are skipped rather than reported, so quitting goes through even when the scene
// left one empty.
void GameBehaviour::OnQuit() {
  if (SaveData* save = _saveData.get()) save->OnQuit();
  if (GameSettings* settings = _gameSettings.get()) settings->OnApplicationExit();
}

}  // namespace rd
