// The result panels' numbers at the end of real attempts: money and kills of the attempt when
// the win panel opens after a won level, and when the lose panel opens after the player died;
// the headings that name the level and the sector reached; the hand that teaches the first
// tap through the attempts.

#include <gtest/gtest.h>

#include "enemies/enemy_provider.h"
#include "flow/game.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "platform/ui/text.h"
#include "tests/flow/controller_fixture.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "ui/hand.h"
#include "ui/level_result_ui.h"
#include "ui/level_title_ui.h"

namespace rd {
namespace {

// Runs whole attempts through the controller and adds result and title displays to the panels that
// BuildMainScene makes, so AddResult and AddTitle come after it.
class LevelResultFlowTest : public test::ControllerTest {
 protected:
  struct Result {
    Text* money;
    Text* kills;
  };
  // A result block on the panel of `kind`, as the main scene has one on the win and lose panels.
  Result AddResult(MenuType kind) {
    // `kind` must be the type of one of the panels, for the block is created under the one found.
    Menu* panel = nullptr;
    for (Menu* p : panels)
      if (p->type == kind) panel = p;
    SceneObject* block = world.CreateObject("Result", &panel->object());
    Result r{world.CreateObject("Money", block)->AddComponent<Text>(),
             world.CreateObject("Kills", block)->AddComponent<Text>()};
    auto* ui = block->AddComponent<LevelResultUI>();
    // money and kills are the fixture's own sources here; the texts of the same names are in r.
    ui->_playerCurrency = money;
    ui->_playerKills = kills;
    ui->_currencyCountText = r.money;
    ui->_killsCountText = r.kills;
    return r;
  }
  // Returns the text that LevelTitleUI fills from `format`, where {0} is the level, {1} the sector
  // and {2} the number of sectors.
  Text* AddTitle(MenuType kind, const std::string& format) {
    Menu* panel = nullptr;
    for (Menu* p : panels)
      if (p->type == kind) panel = p;
    SceneObject* o = world.CreateObject("Title", &panel->object());
    auto* text = o->AddComponent<Text>();
    auto* title = o->AddComponent<LevelTitleUI>();
    title->_levelProvider = levels;
    title->_text = text;
    title->_format = format;
    return text;
  }
  template <class T>
  void WaitFor() {
    // Being in state T is not enough: the switch to it must be over too. A failed ASSERT_TRUE
    // leaves only this function, and the calling test goes on.
    ASSERT_TRUE(RunUntil([&] { return CurrentIs<T>() && !controller->switchUnderWay(); }));
  }
  // Two kills and 35 money in the attempt.
  void EarnAndStrike() {
    money->ApplyToRoundCurrency(20);
    money->ApplyToRoundCurrency(15);
    EnemyProvider::OnKilled.Raise();
    EnemyProvider::OnKilled.Raise();
  }
};

TEST_F(LevelResultFlowTest, TheWinPanelShowsTheWonAttemptsMoneyAndKills) {
  BuildMainScene();
  const Result win = AddResult(MenuType::Win);
  // The wait for the controller's first state is bounded to ten frames, so a scene that gets none
  // cannot hang the test.
  for (int frame = 0; frame < 10 && !controller->currentState(); ++frame) Frame();
  controller->StartGame();
  EarnAndStrike();
  for (int sector = 0; sector < kSectors[0]; ++sector) {
    ClearCurrentSector();
    // Waits until the player's health can change again before the next sector is cleared.
    RunUntil([&] { return !PlayerHealth().IsImmutable(); });
  }
  WaitFor<Win>();
  EXPECT_EQ(win.money->text, "35");
  // Only the two raised events are expected: clearing sectors here adds no kills.
  EXPECT_EQ(win.kills->text, "2");
}

TEST_F(LevelResultFlowTest, TheLosePanelShowsTheLostAttemptsMoneyAndKills) {
  BuildMainScene();
  const Result lose = AddResult(MenuType::Lose);
  for (int frame = 0; frame < 10 && !controller->currentState(); ++frame) Frame();
  controller->StartGame();
  EarnAndStrike();
  EnemyProvider::OnKilled.Raise();
  PlayerHealth().ApplyDamage(1000);
  WaitFor<Lose>();
  EXPECT_EQ(lose.money->text, "35");
  EXPECT_EQ(lose.kills->text, "3");
}

TEST(LevelTitleTest, FillsTheLevelTheSectorAndTheSectorCount) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // With level 12, sector 2 and 4 sectors, a known placeholder is filled wherever it stands, even
  // twice; an unknown number, a name or an unclosed brace stays as written.
  for (const Case& c : {Case{"LEVEL {0} COMPLETE", "LEVEL 12 COMPLETE"}, Case{"SECTOR {1} OF {2}", "SECTOR 2 OF 4"},
                        Case{"{0}{0}", "1212"}, Case{"{3} {x} {0", "{3} {x} {0"}, Case{"", ""}, Case{"{2}", "4"}}) {
    EXPECT_EQ(LevelTitleUI::Fill(c.format, 12, 2, 4), c.expected) << c.format;
  }
}

TEST_F(LevelResultFlowTest, TheHeadingsNameTheLevelWonAndTheSectorWhereThePlayerDied) {
  BuildMainScene();
  Text* won = AddTitle(MenuType::Win, "LEVEL {0} COMPLETE");
  Text* lost = AddTitle(MenuType::Lose, "SECTOR {1} OF {2}");
  for (int frame = 0; frame < 10 && !controller->currentState(); ++frame) Frame();
  controller->StartGame();
  ClearCurrentSector();
  RunUntil([&] { return !PlayerHealth().IsImmutable(); });
  // One sector is cleared, so the death falls in the second.
  PlayerHealth().ApplyDamage(1000);
  WaitFor<Lose>();
  EXPECT_EQ(lost->text, "SECTOR 2 OF " + std::to_string(kSectors[0]));
  controller->Continue();
  WaitFor<Game>();
  // Starts from 1 because Continue keeps the sector cleared before the death; were the level begun
  // anew, the loop would stop one sector short of the win.
  for (int sector = 1; sector < kSectors[0]; ++sector) {
    ClearCurrentSector();
    RunUntil([&] { return !PlayerHealth().IsImmutable(); });
  }
  WaitFor<Win>();
  EXPECT_EQ(won->text, "LEVEL 1 COMPLETE");
  controller->NextGame();
  WaitFor<Prepare>();
  controller->StartGame();
  PlayerHealth().ApplyDamage(1000);
  WaitFor<Lose>();
  EXPECT_EQ(lost->text, "SECTOR 1 OF " + std::to_string(kSectors[1])) << "the second level's sectors";
}

TEST_F(LevelResultFlowTest, TheHandShowsOnTheStartPanelAndTheFirstSectorOfTheFirstLevelUntilTheGameIsTapped) {
  BuildMainScene();
  // A sibling of the panels, not a child, so closing a panel does not hide the hand with it.
  SceneObject* o = world.CreateObject("Hand", panels[0]->object().parent());
  o->AddComponent<RectTransform>();
  // Keeps the hand's image from taking the tap meant for what lies under it.
  o->AddComponent<Image>()->raycastTarget = false;
  o->AddComponent<Animator>();
  Hand* hand = o->AddComponent<Hand>();
  hand->_startPanel = &panels[0]->object();
  hand->_playPanel = &panels[1]->object();
  hand->_levelProvider = levels;
  Input& input = world.Service<Input>();
  auto tap = [&] {
    // Down and up go into separate frames, so that the press lasts over a frame border.
    input.QueuePointerDown({0.5f, 0.4f});
    Frame();
    input.QueuePointerUp({0.5f, 0.4f});
    Frame();
  };
  for (int frame = 0; frame < 10 && !controller->currentState(); ++frame) Frame();
  Frame();
  EXPECT_TRUE(hand->Showing()) << "on the start panel";
  controller->StartGame();
  Frame();
  EXPECT_TRUE(hand->Showing()) << "in the first sector of the first level";
  RunFor(1);
  EXPECT_TRUE(hand->Showing()) << "until a tap";
  tap();
  EXPECT_FALSE(hand->Showing()) << "after the tap";
  RunFor(1);
  EXPECT_FALSE(hand->Showing()) << "it does not come back by itself";

  PlayerHealth().ApplyDamage(1000);
  WaitFor<Lose>();
  EXPECT_FALSE(hand->Showing()) << "over the lose panel";
  controller->NextGame();
  WaitFor<Prepare>();
  Frame();
  // The earlier tap counts only for the attempt it was made in: a new attempt brings the hand
  // back.
  EXPECT_TRUE(hand->Showing()) << "on the start panel of the retry";
  controller->StartGame();
  Frame();
  EXPECT_TRUE(hand->Showing()) << "in the first sector again";
  // No tap this time: reaching the second sector is enough to hide the hand.
  ClearCurrentSector();
  RunUntil([&] { return !PlayerHealth().IsImmutable(); });
  EXPECT_FALSE(hand->Showing()) << "in the second sector";
  for (int sector = 1; sector < kSectors[0]; ++sector) {
    ClearCurrentSector();
    RunUntil([&] { return !PlayerHealth().IsImmutable(); });
  }
  WaitFor<Win>();
  EXPECT_FALSE(hand->Showing()) << "over the win panel";
  controller->NextGame();
  WaitFor<Prepare>();
  // This attempt has no tap either, so it is the level that keeps the hand away.
  controller->StartGame();
  Frame();
  EXPECT_FALSE(hand->Showing()) << "in the first sector of the second level";
}

}  // namespace
}  // namespace rd
