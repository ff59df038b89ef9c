// The result panels' numbers at the end of real attempts: money and kills of the attempt when
// the win panel opens after a won level, and when the lose panel opens after the player died.

#include <gtest/gtest.h>

#include "enemies/enemy_provider.h"
#include "flow/lose.h"
#include "flow/win.h"
#include "platform/ui/text.h"
#include "tests/flow/controller_fixture.h"
#include "ui/level_result_ui.h"

namespace rd {
namespace {

class LevelResultFlowTest : public test::ControllerTest {
 protected:
  struct Result {
    Text* money;
    Text* kills;
  };
  // A result block on the panel of `kind`, as the main scene has one on the win and lose panels.
  Result AddResult(MenuType kind) {
    Menu* panel = nullptr;
    for (Menu* p : panels)
      if (p->type == kind) panel = p;
    SceneObject* block = world.CreateObject("Result", &panel->object());
    Result r{world.CreateObject("Money", block)->AddComponent<Text>(),
             world.CreateObject("Kills", block)->AddComponent<Text>()};
    auto* ui = block->AddComponent<LevelResultUI>();
    ui->_playerCurrency = money;
    ui->_playerKills = kills;
    ui->_currencyCountText = r.money;
    ui->_killsCountText = r.kills;
    return r;
  }
  template <class T>
  void WaitFor() {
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
  for (int frame = 0; frame < 10 && !controller->currentState(); ++frame) Frame();
  controller->StartGame();
  EarnAndStrike();
  for (int sector = 0; sector < kSectors[0]; ++sector) {
    ClearCurrentSector();
    RunUntil([&] { return !PlayerHealth().IsImmutable(); });
  }
  WaitFor<Win>();
  EXPECT_EQ(win.money->text, "35");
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

}  // namespace
}  // namespace rd
