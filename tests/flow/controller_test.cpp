/*
 * Runs the flow controller through start-up, button presses, failed starts and quitting, and
 * judges it by what it leaves behind: the current state, the open panel, the log, the sent events,
 * the settings and the save file. The fixture shares its record, settings, log and data store with
 * the controller, so a test sets the record before start-up reads it. Switches into Game, Win or
 * Lose finish inside the call, while leaving Win or Lose through a button loads a level and needs
 * frames to finish.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "flow/game.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "platform/json/json.h"
#include "tests/flow/controller_fixture.h"

namespace rd {
namespace {

using test::ControllerTest;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr const char* kSwitchTo = "[STATE: Game] Set state to ";

TEST_F(ControllerTest, StartUpLoadsTheSavedLevelBuildsTheStatesAndStartsPrepareWithoutASwitch) {
  // Must come before StartUp, which picks the level scene and the event's level number from the
  // record.
  record().Level = 3;
  StartUp();

  const auto& states = controller->allGameStates();
  // An ASSERT, because the lines below index four entries. The order counts too: other tests here
  // name states by position, with 0 for Prepare and 3 for Win.
  ASSERT_EQ(states.size(), 4u);
  EXPECT_NE(dynamic_cast<Prepare*>(states[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<Game*>(states[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<Lose*>(states[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<Win*>(states[3].get()), nullptr);

  EXPECT_EQ(controller->currentState(), State(0));
  EXPECT_EQ(controller->_gameState, GameStates::Prepare);
  EXPECT_TRUE(SwitchLines().empty());
  EXPECT_EQ(LevelSceneIndex(), 3);
  EXPECT_THAT(ShownPanels(), ElementsAre(MenuType::Prepare));
  EXPECT_EQ(controller->_menuSwitcher, menus);
  EXPECT_THAT(Events(), ElementsAre("gamestart:lvl_3:stage_1"));
  EXPECT_TRUE(data.Has("save_data.json")) << "the first launch writes the save file";
}

TEST_F(ControllerTest, StartUpClearsTheSavedStepInMemoryOnly) {
  // A copy, so level 4 and step 2 reach the file text only. The lvl_4 event below then proves that
  // the level came from the file.
  SaveDataWrapper saved = record();
  saved.Level = 4;
  saved.LevelCompletedStep = 2;
  data.Put("save_data.json", json::ToText(saved, json::Style::Indented));
  StartUp();
  // Memory drops the step while the file keeps 2, and the event says stage_1, where a kept step of
  // 2 would give stage_3.
  EXPECT_EQ(record().LevelCompletedStep, 0);
  EXPECT_EQ(data.Json("save_data.json")["LevelCompletedStep"], 2);
  EXPECT_THAT(Events(), ElementsAre("gamestart:lvl_4:stage_1"));
}

TEST_F(ControllerTest, EachLaterSwitchLogsOnceBeforeTheOldStateStops) {
  StartUp();
  controller->StartGame();
  // Prepare's Stop and Game's Start complete at once: the switch is over.
  EXPECT_EQ(controller->currentState(), State(1));
  EXPECT_FALSE(controller->switchUnderWay());
  controller->StartGame();  // reaches Game, which does nothing
  EXPECT_THAT(SwitchLines(), ElementsAre(std::string(kSwitchTo) + "Game"));

  Task<void> to_win = controller->SwitchState<Win>();
  EXPECT_TRUE(to_win.done());
  EXPECT_EQ(controller->currentState(), State(3));

  // Emptied so that index 0 below is the first line NextGame itself causes, and the last check
  // sees only the switch to Prepare.
  log.info.clear();
  controller->NextGame();
  // Win's Stop saves: its first line comes after the switch's one line.
  EXPECT_EQ(LineIndex(kSwitchTo), 0);
  EXPECT_GT(LineIndex("[SAVE] Save data file path"), 0);
  EXPECT_EQ(controller->currentState(), State(3)) << "Win stays current while the next level loads";
  FinishSwitch();
  EXPECT_EQ(controller->currentState(), State(0));
  EXPECT_THAT(SwitchLines(), ElementsAre(std::string(kSwitchTo) + "Prepare"));
}

TEST_F(ControllerTest, EachStateRecordsItsKindAndOpensItsPanel) {
  StartUp();
  struct Case {
    const char* state;
    GameStates kind;
    MenuType panel;
    size_t position;
  };
  // The order is a playable road: Prepare, Game, Lose, Prepare, Game, Win. Game comes twice
  // because both results are entered from it.
  const Case cases[] = {
      {"Game", GameStates::Game, MenuType::Game, 1},
      {"Lose", GameStates::Lose, MenuType::Lose, 2},
      {"Prepare", GameStates::Prepare, MenuType::Prepare, 0},
      {"Game", GameStates::Game, MenuType::Game, 1},
      {"Win", GameStates::Win, MenuType::Win, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const std::string state = c.state;
    // The target state is a template argument, fixed at compile time, so the table's name has to
    // be mapped to a call by hand.
    Task<void> to = state == "Game"      ? controller->SwitchState<Game>()
                    : state == "Lose"    ? controller->SwitchState<Lose>()
                    : state == "Prepare" ? controller->SwitchState<Prepare>()
                                         : controller->SwitchState<Win>();
    // Prepare, Game, Lose and Win start at once; the switches away from Lose and Win load a level.
    for (int frame = 0; frame < 10 && !to.done(); ++frame) Frame();
    ASSERT_TRUE(to.done());
    EXPECT_EQ(controller->currentState(), State(c.position));
    EXPECT_EQ(controller->_gameState, c.kind);
    // Matching exactly one panel also shows that the previous state's panel was closed.
    EXPECT_THAT(ShownPanels(), ElementsAre(c.panel));
  }
}

TEST_F(ControllerTest, WinNextGameLoadsTheNextLevelAndArmsTheDash) {
  StartUp();
  controller->StartGame();
  Task<void> to_win = controller->SwitchState<Win>();
  record().LevelCompletedStep = 2;  // a continue's step, which winning clears
  controller->NextGame();
  EXPECT_TRUE(settings->startWithDash);
  // By the time the button returns, Stop has cleared the step and saved, and the loader has
  // advanced the level.
  EXPECT_EQ(record().Level, 2);
  EXPECT_EQ(data.Json("save_data.json")["LevelCompletedStep"], 0);
  FinishSwitch();
  EXPECT_TRUE(CurrentIs<Prepare>());
  EXPECT_EQ(LevelSceneIndex(), 2);
  EXPECT_THAT(ShownPanels(), ElementsAre(MenuType::Prepare));
  // Win is entered here without clearing a sector, yet its event names stage_3, whereas a Lose
  // entered the same way reports stage_1.
  EXPECT_THAT(Events(), ElementsAre("gamestart:lvl_1:stage_1", "start:lvl_1:stage_1",
                                    "complete:lvl_1:stage_3", "gamestart:lvl_2:stage_1"));
}

TEST_F(ControllerTest, WinContinueOnlyClearsTheDash) {
  StartUp();
  // Set to true first, otherwise the check for false would pass even if Continue did nothing.
  settings->startWithDash = true;
  Task<void> to_win = controller->SwitchState<Win>();
  log.info.clear();
  controller->Continue();
  Frame();
  EXPECT_FALSE(settings->startWithDash);
  EXPECT_TRUE(CurrentIs<Win>());
  EXPECT_THAT(ShownPanels(), ElementsAre(MenuType::Win));
  EXPECT_TRUE(log.info.empty()) << "no switch, no save";
}

TEST_F(ControllerTest, LoseNextGameRetriesTheSameLevelFromItsFirstSector) {
  record().Level = 2;
  StartUp();
  controller->StartGame();
  Task<void> to_lose = controller->SwitchState<Lose>();
  // The retry loads scene 2 again, so the scene index is the same before and after. Only this
  // reference to a root object of the old scene, which turns empty when the object is destroyed,
  // can show the reload.
  Ref<SceneObject> old_level(world.Service<SceneManager>().GetSceneAt(1)->roots().front().get());
  record().LevelCompletedStep = 1;
  controller->NextGame();
  EXPECT_TRUE(settings->startWithDash);
  EXPECT_EQ(record().LevelCompletedStep, 0);
  FinishSwitch();
  EXPECT_TRUE(CurrentIs<Prepare>());
  EXPECT_EQ(LevelSceneIndex(), 2);
  EXPECT_FALSE(old_level) << "the level scene was reloaded";
  const auto file = data.Json("save_data.json");
  EXPECT_EQ(file["Level"], 2);
  EXPECT_EQ(file["LevelCompletedStep"], 0);
  EXPECT_THAT(Events(), ElementsAre("gamestart:lvl_2:stage_1", "start:lvl_2:stage_1",
                                    "fail:lvl_2:stage_1", "gamestart:lvl_2:stage_1"));
}

TEST_F(ControllerTest, LoseContinueGoesThroughPrepareStraightOnToGame) {
  record().Level = 7;
  StartUp();
  controller->StartGame();
  Task<void> to_lose = controller->SwitchState<Lose>();
  settings->startWithDash = true;
  log.info.clear();
  controller->Continue();
  EXPECT_FALSE(settings->startWithDash);
  // Waits for Game rather than for the end of one switch, since the chain passes through Prepare.
  // The limit of ten frames turns a stuck chain into a failure instead of a hang.
  for (int frame = 0; frame < 10 && !CurrentIs<Game>(); ++frame) Frame();
  EXPECT_TRUE(CurrentIs<Game>());
  EXPECT_FALSE(controller->switchUnderWay());
  EXPECT_THAT(SwitchLines(),
              ElementsAre(std::string(kSwitchTo) + "Prepare", std::string(kSwitchTo) + "Game"));
  // Level numbers run on past the scenes while the scene index wraps: 7 - 5 = 2. The events below
  // still carry the full number 7.
  EXPECT_EQ(LevelSceneIndex(), 2) << "level 7 of five scenes";
  EXPECT_THAT(ShownPanels(), ElementsAre(MenuType::Game));
  EXPECT_THAT(Events(),
              ElementsAre("gamestart:lvl_7:stage_1", "start:lvl_7:stage_1", "fail:lvl_7:stage_1",
                          "gamestart:lvl_7:stage_1", "start:lvl_7:stage_1"));
}

// A second press while a level scene loads must not act twice; the chained switches of Lose's
// continue are one request and still run.
TEST_F(ControllerTest, ButtonsPressedWhileASwitchIsUnderWayAreIgnored) {
  StartUp();
  Task<void> to_win = controller->SwitchState<Win>();
  controller->NextGame();
  // The three presses below prove something only if the level is still loading at this point.
  ASSERT_TRUE(controller->switchUnderWay());
  controller->NextGame();
  controller->Continue();
  controller->StartGame();
  EXPECT_TRUE(log.HasInfo("[STATE: Game] NextGame ignored: a state switch is under way"));
  EXPECT_TRUE(log.HasInfo("[STATE: Game] Continue ignored: a state switch is under way"));
  EXPECT_TRUE(log.HasInfo("[STATE: Game] StartGame ignored: a state switch is under way"));
  FinishSwitch();
  EXPECT_TRUE(settings->startWithDash) << "Win's Continue did not run";
  EXPECT_EQ(record().Level, 2) << "the level advanced once";
  EXPECT_EQ(LevelSceneIndex(), 2);
  EXPECT_THAT(SwitchLines(),
              ElementsAre(std::string(kSwitchTo) + "Win", std::string(kSwitchTo) + "Prepare"));

  // Once the switch is over the buttons work again.
  controller->StartGame();
  EXPECT_TRUE(CurrentIs<Game>());

  Task<void> to_lose = controller->SwitchState<Lose>();
  log.info.clear();
  controller->Continue();
  // The second press is refused, so the chain's two switch lines appear once each and not twice.
  controller->Continue();
  for (int frame = 0; frame < 10 && !CurrentIs<Game>(); ++frame) Frame();
  EXPECT_TRUE(CurrentIs<Game>());
  EXPECT_TRUE(log.HasInfo("[STATE: Game] Continue ignored: a state switch is under way"));
  EXPECT_THAT(SwitchLines(),
              ElementsAre(std::string(kSwitchTo) + "Prepare", std::string(kSwitchTo) + "Game"));
}

TEST_F(ControllerTest, ButtonsDoNothingWhileTheControllerIsStarting) {
  // Built by hand instead of through StartUp, to stop after one frame with the start-up half done
  // and no state current.
  BuildMainScene();
  Frame();  // the start-up waits for the level scene
  ASSERT_EQ(controller->currentState(), nullptr);
  controller->StartGame();
  controller->NextGame();
  controller->Continue();
  // An accepted NextGame would have set this to true.
  EXPECT_FALSE(settings->startWithDash);
  for (int frame = 0; frame < 10 && !controller->currentState(); ++frame) Frame();
  EXPECT_TRUE(CurrentIs<Prepare>());
  EXPECT_TRUE(SwitchLines().empty());
}

TEST_F(ControllerTest, QuittingWritesNothingAndArmsTheDash) {
  // The 10 goes into the record before the defaults are serialized. It is the value expected back
  // after Quit, not the 99 set later.
  record().Currency = 10;
  save->SerializeDefaultSaveData();
  StartUp();
  controller->StartGame();
  Task<void> to_win = controller->SwitchState<Win>();
  controller->NextGame();
  FinishSwitch();
  // NextGame left this true, so it is reset to make sure that the true seen after Quit comes from
  // quitting.
  settings->startWithDash = false;
  const std::string file = data.Get("save_data.json");
  record().Currency = 99;  // money not yet added to a save

  world.Quit();
  EXPECT_EQ(data.Get("save_data.json"), file);
  EXPECT_TRUE(settings->startWithDash);
  EXPECT_EQ(record().Currency, 10) << "the record is back to its snapshot";
}

TEST_F(ControllerTest, ABadSaveFileDoesNotStopTheStartUp) {
  // Well-formed JSON with an array where a number belongs, so the failure is one of type and the
  // error can name the field's path.
  data.Put("save_data.json", R"({"Level": [3]})");
  record().Level = 2;
  StartUp();
  EXPECT_TRUE(CurrentIs<Prepare>());
  EXPECT_TRUE(data.Has("save_data.json.corrupt"));
  EXPECT_TRUE(log.ErrorContains("at /Level"));
  // The level 2 set in memory survives the failed load, picks the scene and goes into a fresh save
  // file, while the bad file is kept under another name.
  EXPECT_EQ(data.Json("save_data.json")["Level"], 2);
  EXPECT_EQ(LevelSceneIndex(), 2);
}

TEST_F(ControllerTest, AStartUpThatFailsBuildsNoStateAndSaysWhy) {
  BuildMainScene();
  // Has to happen between building the scene and the first frame, before the start-up gets to use
  // the loader.
  controller->_levelLoader = nullptr;
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(controller->currentState(), nullptr);
  EXPECT_TRUE(controller->allGameStates().empty());
  EXPECT_TRUE(log.ErrorContains("GameBehaviour on 'Game': _levelLoader is not set"));
}

}  // namespace
}  // namespace rd
