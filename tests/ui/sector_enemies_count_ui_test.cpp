// The play panel's "struck/total" of the current sector.

#include "ui/sector_enemies_count_ui.h"

#include <gtest/gtest.h>

#include "enemies/enemy_provider.h"
#include "levels/level_provider.h"
#include "levels/player_transporter.h"
#include "levels/save_data.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "tests/flow/field_access.h"
#include "tests/flow/sector_builder.h"

namespace rd {
namespace {

TEST(SectorEnemiesCountUITest, CountsEveryStrikeAndStartsAgainWithTheNextSectorBehindTheFade) {
  World world;
  SaveData save;
  LevelSectorsProvider* sectors = test::BuildSectors(world, {3, 5});
  // The sector counts the targets that are enemies; these are only counted, so they stay
  // switched off (their death handling needs a whole enemy).
  std::vector<DashTarget*> targets;
  sectors->object().GetComponentsInChildren(targets);
  for (DashTarget* t : targets) t->object().AddComponent<EnemyProvider>()->set_enabled(false);
  auto* levels = world.CreateObject("LevelProvider")->AddComponent<LevelProvider>();
  test::SetField(*levels, "_saveData", Ref<SaveData>(&save));
  levels->Setup();
  auto* transporter = world.CreateObject("Transporter")->AddComponent<PlayerTransporter>();

  SceneObject* panel = world.CreateObject("Play");
  panel->SetActive(false);
  auto* label = panel->AddComponent<Text>();
  auto* counter = panel->AddComponent<SectorEnemiesCountUI>();
  counter->_liveEnemiesCountText = label;
  counter->_levelProvider = levels;
  counter->_playerTransporter = transporter;
  panel->SetActive(true);
  EXPECT_EQ(label->text, "0/3");
  for (const char* expected : {"1/3", "2/3", "3/3", "4/3"}) {
    EnemyProvider::OnDashed.Raise();  // a second strike on one enemy counts too
    EXPECT_EQ(label->text, expected);
  }
  test::KillSector(sectors->CurrentSector());
  EXPECT_EQ(label->text, "4/3") << "nothing changes before the screen is black";
  transporter->OnTransitionFadeIn.Raise();
  EXPECT_EQ(label->text, "0/5");

  panel->SetActive(false);
  EnemyProvider::OnDashed.Raise();
  transporter->OnTransitionFadeIn.Raise();
  EXPECT_EQ(label->text, "0/5") << "an inactive counter hears nothing";
}

}  // namespace
}  // namespace rd
