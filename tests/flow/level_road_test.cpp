// One level played through the states as a person plays it: start, sectors cleared one after
// another with the transition between them, then the win or the lose panel and on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "enemies/enemy_provider.h"
#include "enemies/money_stack.h"
#include "flow/game.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "tests/flow/controller_fixture.h"

namespace rd {
namespace {

using testing::ElementsAre;

class LevelRoadTest : public test::ControllerTest {
 protected:
  // Start-up and the start button: Game is current.
  void Play() {
    StartUp();
    controller->StartGame();
    ASSERT_TRUE(CurrentIs<Game>());
  }

  // Clears the current sector and runs the transition to the next one to its end.
  void ClearSectorAndMoveOn() {
    const int before = Sectors().ActiveSectorsCount();
    ClearCurrentSector();
    ASSERT_EQ(Sectors().ActiveSectorsCount(), before - 1);
    ASSERT_TRUE(PlayerHealth().IsImmutable()) << "immune while the transition runs";
    ASSERT_TRUE(RunUntil([&] { return !PlayerHealth().IsImmutable(); })) << "the transition never ended";
  }

  void Die() { PlayerHealth().ApplyDamage(10); }

  template <class T>
  void WaitFor() {
    ASSERT_TRUE(RunUntil([&] { return CurrentIs<T>() && !controller->switchUnderWay(); }))
        << "never reached " << T::kClassName;
  }

  Vec3 StartOfSector(int index) const {
    return Sectors().levelSectors()[static_cast<size_t>(index)]->startPoint->transform().position();
  }
  Vec3 PlayerPosition() const { return Player().transform().position(); }
  bool Dashing() const { return Player().dashBehaviour()->onDash(); }
};

TEST_F(LevelRoadTest, AFirstAttemptAtLevelOneOfThreeSectorsIsWon) {
  settings->startWithDash = true;
  StartUp();
  RunFor(1);  // the start panel is up for a moment before the player taps
  EXPECT_EQ(PlayerPosition(), StartOfSector(0));
  EXPECT_EQ(virtualCamera->follow, &Player().transform()) << "the cameras follow the placed player";
  EXPECT_FALSE(progress->object().activeSelf()) << "the bar is hidden until play starts";

  controller->StartGame();
  EXPECT_TRUE(Dashing()) << "startWithDash makes the player dash at once";
  EXPECT_TRUE(progress->object().activeInHierarchy());
  EXPECT_EQ(virtualCamera->body.xDamping, 0.5f) << "damping on while playing";
  ClearSectorAndMoveOn();
  EXPECT_EQ(PlayerPosition(), StartOfSector(1));
  ClearSectorAndMoveOn();
  EXPECT_EQ(PlayerPosition(), StartOfSector(2));
  ClearCurrentSector();
  WaitFor<Win>();
  EXPECT_THAT(ShownPanels(), ElementsAre(MenuType::Win));
  EXPECT_FALSE(progress->object().activeSelf());
  EXPECT_EQ(virtualCamera->body.xDamping, 0.0f) << "damping off on the result panel";
  EXPECT_THAT(Events(), ElementsAre("gamestart:lvl_1:stage_1", "start:lvl_1:stage_1",
                                    "complete:lvl_1:stage_3"));

  controller->NextGame();
  WaitFor<Prepare>();
  EXPECT_EQ(LevelSceneIndex(), 2);
  EXPECT_EQ(Events().back(), "gamestart:lvl_2:stage_1");
}

// Level 7 (the second of five scenes): death in the second sector, continue, death again there.
TEST_F(LevelRoadTest, AContinueResumesAtTheSectorReachedWithoutADash) {
  record().Level = 7;
  settings->startWithDash = true;
  Play();
  ClearSectorAndMoveOn();
  Die();
  WaitFor<Lose>();
  controller->Continue();
  WaitFor<Game>();
  EXPECT_EQ(record().LevelCompletedStep, 1);
  EXPECT_EQ(PlayerPosition(), StartOfSector(1));
  EXPECT_FALSE(Dashing()) << "a resumed play waits for the player's own tap";
  EXPECT_EQ(Sectors().levelSectors()[0]->liveDashTargets().size(), 2u)
      << "the skipped sector's targets are hidden, not killed";
  Die();
  WaitFor<Lose>();
  controller->Continue();
  WaitFor<Game>();
  EXPECT_EQ(record().LevelCompletedStep, 1) << "the same step again";
  EXPECT_THAT(Events(), ElementsAre("gamestart:lvl_7:stage_1", "start:lvl_7:stage_1",
                                    "fail:lvl_7:stage_2", "gamestart:lvl_7:stage_2",
                                    "start:lvl_7:stage_2", "fail:lvl_7:stage_2",
                                    "gamestart:lvl_7:stage_2", "start:lvl_7:stage_2"));
}

TEST_F(LevelRoadTest, AContinueAtLevelFourAfterTwoSectorsResumesAtTheThird) {
  record().Level = 4;
  Play();
  ClearSectorAndMoveOn();
  ClearSectorAndMoveOn();
  Die();
  WaitFor<Lose>();
  controller->Continue();
  WaitFor<Game>();
  EXPECT_EQ(PlayerPosition(), StartOfSector(2));
  EXPECT_EQ(Sectors().ActiveSectorsCount(), 1);
  EXPECT_THAT(Events(), ElementsAre("gamestart:lvl_4:stage_1", "start:lvl_4:stage_1",
                                    "fail:lvl_4:stage_3", "gamestart:lvl_4:stage_3",
                                    "start:lvl_4:stage_3"));
  // The bar starts with the two cleared sectors.
  EXPECT_EQ(progress->_progressSlider->value(), 2);
}

TEST_F(LevelRoadTest, ARetryAfterADeathInTheThirdSectorStartsTheLevelOver) {
  record().Level = 7;
  Play();
  ClearSectorAndMoveOn();
  ClearSectorAndMoveOn();
  Die();
  WaitFor<Lose>();
  controller->NextGame();
  WaitFor<Prepare>();
  EXPECT_EQ(PlayerPosition(), StartOfSector(0));
  EXPECT_THAT(ShownPanels(), ElementsAre(MenuType::Prepare));
  controller->StartGame();
  EXPECT_TRUE(Dashing()) << "a retry arms the automatic dash";
  EXPECT_THAT(Events(), ElementsAre("gamestart:lvl_7:stage_1", "start:lvl_7:stage_1",
                                    "fail:lvl_7:stage_3", "gamestart:lvl_7:stage_1",
                                    "start:lvl_7:stage_1"));
}

// What each way out of a result panel leaves in the save file, the settings and the level.
struct WayOut {
  const char* name;
  bool win;
  bool next;  // NextGame, else Continue
  int level;
  int step;
  int currency;
  bool startWithDash;
  int memoryMoney;  // the round's money left in memory
};

class WayOutTest : public LevelRoadTest, public testing::WithParamInterface<WayOut> {};

TEST_P(WayOutTest, LeavesItsSaveFileSettingsAndLevel) {
  const WayOut& c = GetParam();
  record().Level = 2;
  record().Currency = 40;
  Play();
  MoneyStack::OnMoneyStackAppend.Raise(5);
  MoneyStack::OnMoneyStackAppend.Raise(7);
  ClearSectorAndMoveOn();
  if (c.win) {
    ClearSectorAndMoveOn();
    ClearCurrentSector();
    WaitFor<Win>();
  } else {
    Die();
    WaitFor<Lose>();
  }
  Ref<SceneObject> played(world.Service<SceneManager>().GetSceneAt(1)->roots().front().get());
  if (c.next)
    controller->NextGame();
  else
    controller->Continue();
  if (c.next)
    WaitFor<Prepare>();
  else
    WaitFor<Game>();
  const auto file = data.Json("save_data.json");
  EXPECT_EQ(file["Level"], c.level);
  EXPECT_EQ(file["LevelCompletedStep"], c.step);
  EXPECT_EQ(file["Currency"], c.currency);
  EXPECT_EQ(settings->startWithDash, c.startWithDash);
  EXPECT_EQ(money->EarnedRoundCurrency(), c.memoryMoney);
  EXPECT_EQ(LevelSceneIndex(), c.level);
  EXPECT_FALSE(played) << "the level scene was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    LevelRoad, WayOutTest,
    testing::Values(WayOut{"WinNext", true, true, 3, 0, 40 + 12, true, 0},
                    WayOut{"LoseNext", false, true, 2, 0, 40 + 12, true, 0},
                    WayOut{"LoseContinue", false, false, 2, 1, 40, false, 12}),
    [](const testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// Parameter: the outcome decided first is the win (true) or the loss (false).
class OutcomeTest : public LevelRoadTest, public testing::WithParamInterface<bool> {
 protected:
  bool Won() const { return GetParam(); }
};

TEST_P(OutcomeTest, TheResultDelayCountsRealTimeAlsoUnderSlowMotion) {
  record().Level = 2;
  Play();
  ClearSectorAndMoveOn();
  ClearSectorAndMoveOn();
  const double at = world.clock().realTime;
  if (Won()) {
    slowMotion->ActivateSlowMotion();
    ClearCurrentSector();
  } else {
    Die();
    Frame();
    EXPECT_LT(world.clock().timeScale, 1.0f) << "the death starts slow motion at once";
  }
  // Frames of 10 ms, to see the switch within one.
  while (world.clock().realTime - at < 0.485) world.Step(0.01);
  EXPECT_TRUE(CurrentIs<Game>()) << "still playing at " << world.clock().realTime - at << " s";
  while (world.clock().realTime - at < 0.505) world.Step(0.01);
  EXPECT_LT(world.clock().timeScale, 0.5f) << "slow motion still runs";
  if (Won())
    EXPECT_TRUE(CurrentIs<Win>());
  else
    EXPECT_TRUE(CurrentIs<Lose>());
}

// Once the play state has decided the outcome the other one cannot follow: a death during the
// win delay, or the level's end during the lose delay, changes nothing. The first outcome's
// delay is the longer one, so the second would otherwise switch first.
TEST_P(OutcomeTest, WinAndLoseCannotBothHappen) {
  record().Level = 2;
  settings->delayBeforeWin = Won() ? 1.0f : 0.3f;
  settings->delayBeforeLose = Won() ? 0.3f : 1.0f;
  Play();
  ClearSectorAndMoveOn();
  ClearSectorAndMoveOn();
  if (Won()) {
    ClearCurrentSector();
    RunFor(0.2);
    Die();
  } else {
    Die();
    RunFor(0.2);
    ClearCurrentSector();
  }
  RunFor(2);
  EXPECT_EQ(CurrentIs<Win>(), Won());
  EXPECT_EQ(CurrentIs<Lose>(), !Won());
  EXPECT_EQ(SwitchLines().size(), 2u) << "one switch after Game";
  EXPECT_THAT(ShownPanels(), ElementsAre(Won() ? MenuType::Win : MenuType::Lose));
}

// A delayed switch whose attempt has ended meanwhile (here the state was switched away by
// hand) is dropped rather than stopping whatever state is current then.
TEST_P(OutcomeTest, ADelayedSwitchOfAnEndedAttemptIsDropped) {
  record().Level = 2;
  Play();
  ClearSectorAndMoveOn();
  ClearSectorAndMoveOn();
  if (Won())
    ClearCurrentSector();
  else
    Die();
  Task<void> away = controller->SwitchState<Prepare>();
  ASSERT_TRUE(CurrentIs<Prepare>());
  RunFor(1);
  EXPECT_TRUE(CurrentIs<Prepare>());
  EXPECT_EQ(SwitchLines().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(LevelRoad, OutcomeTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WinFirst" : "LossFirst");
                         });

TEST_F(LevelRoadTest, ThePlayerIsImmuneDuringATransitionOnly) {
  Play();
  bool immuneAtEnd = false;
  Connection end = transporter->OnTransitionEnd.Subscribe([&] { immuneAtEnd = PlayerHealth().IsImmutable(); });
  EXPECT_FALSE(PlayerHealth().IsImmutable());
  ClearCurrentSector();
  RunFor(0.5);
  PlayerHealth().ApplyDamage(10);
  EXPECT_EQ(PlayerHealth().HP(), 1) << "no damage while carried";
  ASSERT_TRUE(RunUntil([&] { return !PlayerHealth().IsImmutable(); }));
  EXPECT_TRUE(immuneAtEnd) << "the protection ends after the end event";
  Die();
  EXPECT_LE(PlayerHealth().HP(), 0);
}

TEST_F(LevelRoadTest, MoneyCountsOnlyWhilePlaying) {
  StartUp();
  MoneyStack::OnMoneyStackAppend.Raise(3);
  EXPECT_EQ(money->EarnedRoundCurrency(), 0) << "not yet playing";
  controller->StartGame();
  MoneyStack::OnMoneyStackAppend.Raise(3);
  EXPECT_EQ(money->EarnedRoundCurrency(), 3);
  Task<void> toWin = controller->SwitchState<Win>();
  MoneyStack::OnMoneyStackAppend.Raise(3);
  EXPECT_EQ(money->EarnedRoundCurrency(), 3) << "no longer playing";
}

TEST_F(LevelRoadTest, AfterStopNothingOfThePlayStateReacts) {
  record().Level = 2;
  Play();
  LevelSectorsProvider& sectors = Sectors();
  Task<void> toWin = controller->SwitchState<Win>();
  ASSERT_TRUE(CurrentIs<Win>());
  EXPECT_FALSE(Player().dashBehaviour()->dashIsActive()) << "Stop switches dashing off";
  EXPECT_TRUE(Player().dashBehaviour()->rotateToTarget()) << "and leaves turning on";

  // Stray events of the level just played.
  transporter->OnTransitionEnd.Raise();
  EXPECT_FALSE(Player().dashBehaviour()->dashIsActive());
  EXPECT_EQ(virtualCamera->body.xDamping, 0.0f);
  ClearCurrentSector();
  sectors.OnLevelComplete.Raise();
  Die();
  RunFor(1.5);
  EXPECT_TRUE(CurrentIs<Win>());
  EXPECT_FALSE(PlayerHealth().IsImmutable()) << "no transition started";
  EXPECT_THAT(SwitchLines(), ElementsAre("[STATE: Game] Set state to Game", "[STATE: Game] Set state to Win"));
}

// A continue after the player died with every sector cleared would store a step that leaves no
// sector to play: the level then starts from its first sector.
TEST_F(LevelRoadTest, ASavedStepThatLeavesNoSectorStartsTheLevelOver) {
  record().Level = 2;
  Play();
  ClearSectorAndMoveOn();
  ClearSectorAndMoveOn();
  Die();
  ClearCurrentSector();
  WaitFor<Lose>();
  controller->Continue();
  WaitFor<Game>();
  EXPECT_TRUE(log.HasInfo(
      "[STATE: Game] Saved step 3 leaves no sector of the 3 of this level to play; starting the "
      "level from its first sector"));
  EXPECT_EQ(record().LevelCompletedStep, 0);
  EXPECT_EQ(PlayerPosition(), StartOfSector(0));
  EXPECT_EQ(Sectors().ActiveSectorsCount(), 3);
  EXPECT_EQ(Events().back(), "start:lvl_2:stage_1");
}

// Every attempt counts its own kills from 0: the result panel of a retry, a continue or the
// next level shows the hits of that attempt only.
TEST_F(LevelRoadTest, EveryAttemptCountsItsKillsFromZero) {
  struct Case {
    const char* what;
    bool win;
    bool next;  // NextGame, else Continue
  };
  record().Level = 2;
  for (const Case c : {Case{"retry", false, true}, Case{"continue", false, false}, Case{"next level", true, true}}) {
    SCOPED_TRACE(c.what);
    if (!controller) StartUp();
    if (CurrentIs<Prepare>()) controller->StartGame();
    for (int kill = 0; kill < 3; ++kill) EnemyProvider::OnKilled.Raise();
    EXPECT_EQ(kills->Kills(), 3);
    if (c.win) {
      while (Sectors().ActiveSectorsCount() > 1) ClearSectorAndMoveOn();
      ClearCurrentSector();
      WaitFor<Win>();
    } else {
      Die();
      WaitFor<Lose>();
    }
    if (c.next) {
      controller->NextGame();
      WaitFor<Prepare>();
    } else {
      controller->Continue();
      WaitFor<Game>();
    }
    EXPECT_EQ(kills->Kills(), 0);
  }
}

}  // namespace
}  // namespace rd
