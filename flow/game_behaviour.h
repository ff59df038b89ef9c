#pragma once
// The game controller: one component of the main scene. Before its first frame it prepares the
// saved record, loads the saved level's scene, builds the four states and starts Prepare; from
// then on exactly one state is current and the game moves by asynchronous switches (the old
// state's Stop is awaited, then the new state's Start, and only then is the new one current).
//
// The menu buttons call StartGame, NextGame and Continue, which go to the current state. A
// press while a switch is under way is ignored (and logged), so a second press while a level
// scene loads cannot act twice; before the first state has started the buttons do nothing.
//
// Quitting writes nothing: the save file keeps the values of the last save made during play.

#include <memory>
#include <vector>

#include "feel/camera_selector.h"
#include "feel/slow_motion.h"
#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/game_states.h"
#include "flow/menu_switcher.h"
#include "flow/state_switcher.h"
#include "levels/game_settings.h"
#include "levels/level_loader.h"
#include "levels/level_provider.h"
#include "levels/player_transporter.h"
#include "levels/save_data.h"
#include "platform/core/component.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"
#include "player/player_provider.h"
#include "ui/level_progress_ui.h"

namespace rd {

class GameBehaviour : public Behaviour, public IStateSwitcher {
 public:
  // The kind of the state that last started; shown in the editor, read by nothing.
  GameStates _gameState = GameStates::Prepare;
  Ref<SaveData> _saveData;
  Ref<GameSettings> _gameSettings;
  Ref<LevelLoader> _levelLoader;
  // The references below are only handed to the states, except the progress bar, which the
  // start-up hides until play starts.
  Ref<CameraSelector> _cameraSelector;
  Ref<PlayerProvider> _playerProvider;
  Ref<LevelProvider> _levelProvider;
  Ref<PlayerTransporter> _playerTransporter;
  Ref<SlowMotion> _slowMotion;
  Ref<AnalyticsCustomEvents> _analyticsCustomEvents;
  Ref<PlayerCurrency> _playerCurrency;
  Ref<PlayerKillsRecorder> _playerKills;
  Ref<LevelProgressUI> _levelProgressUI;
  // Found by search at start-up, which replaces whatever the scene set.
  Ref<MenuSwitcher> _menuSwitcher;

  template <class F>
  static void Describe(F& f) {
    f.Field("_gameState", &GameBehaviour::_gameState);
    f.Field("_saveData", &GameBehaviour::_saveData);
    f.Field("_gameSettings", &GameBehaviour::_gameSettings);
    f.Field("_levelLoader", &GameBehaviour::_levelLoader);
    f.Field("_cameraSelector", &GameBehaviour::_cameraSelector);
    f.Field("_playerProvider", &GameBehaviour::_playerProvider);
    f.Field("_levelProvider", &GameBehaviour::_levelProvider);
    f.Field("_playerTransporter", &GameBehaviour::_playerTransporter);
    f.Field("_slowMotion", &GameBehaviour::_slowMotion);
    f.Field("_analyticsCustomEvents", &GameBehaviour::_analyticsCustomEvents);
    f.Field("_playerCurrency", &GameBehaviour::_playerCurrency);
    f.Field("_playerKills", &GameBehaviour::_playerKills);
    f.Field("_levelProgressUI", &GameBehaviour::_levelProgressUI);
    f.Field("_menuSwitcher", &GameBehaviour::_menuSwitcher);
    f.Op("StartGame", &GameBehaviour::StartGame);
    f.Op("NextGame", &GameBehaviour::NextGame);
    f.Op("Continue", &GameBehaviour::Continue);
  }

  GameBehaviour();
  ~GameBehaviour() override;

  // The menu buttons.
  void StartGame();
  void NextGame();
  void Continue();

  void SetState(int stateIndex) override;

  // The start-up: an operation of its own that nobody awaits; it fails (to the error log) at
  // the first step that fails, and then no state is built.
  void OnFirstFrame() override;
  void OnQuit() override;

  // Prepare, Game, Lose, Win once the start-up has built them; empty before.
  const std::vector<std::unique_ptr<GameState>>& allGameStates() const { return _allGameStates; }
  // Null while starting.
  GameState* currentState() const { return _currentState; }
  bool switchUnderWay() const { return switches_under_way_ > 0; }

 protected:
  Task<void> SwitchStateTo(StateClass target) override;

 private:
  class SwitchUnderWay;

  void SaveDataSetup();
  Task<void> StartUp();
  // The current state if a button operation may reach it now.
  GameState* ButtonTarget(const char* operation) const;

  std::vector<std::unique_ptr<GameState>> _allGameStates;
  GameState* _currentState = nullptr;
  int switches_under_way_ = 0;
};

}  // namespace rd
