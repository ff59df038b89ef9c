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

TEST(SectorEnemiesCountUITest, CountsEachDeadEnemyOnceAndStartsAgainWithTheNextSectorBehindTheFade) {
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
  // Each strike signal comes after the struck enemy's death, as a launch hit raises it.
  const std::vector<Ref<DashTarget>>& first = sectors->CurrentSector().allDashTargets();
  Health& a = *first[0]->GetComponent<Health>();
  Health& b = *first[1]->GetComponent<Health>();
  a.ApplyDamage(-1);  // a sturdy one: two hit points
  Health& later = *sectors->levelSectors()[1]->allDashTargets()[0]->GetComponent<Health>();
  const struct {
    const char* strike;
    Health* hurt;
    const char* expected;
  } strikes[] = {
      {"a sturdy enemy's first hit", &a, "0/3"},
      {"its second, which kills", &a, "1/3"},
      {"a dead enemy hit again", &a, "1/3"},
      {"another kill", &b, "2/3"},
      {"a kill in the next sector", &later, "2/3"},
  };
  for (const auto& s : strikes) {
    s.hurt->ApplyDamage(1);
    EnemyProvider::OnDashed.Raise();
    EXPECT_EQ(label->text, s.expected) << s.strike;
  }
  test::KillSector(sectors->CurrentSector());  // the last kill makes the next sector current
  EnemyProvider::OnDashed.Raise();
  EXPECT_EQ(label->text, "3/3") << "the cleared sector stays shown until the screen is black";
  transporter->OnTransitionFadeIn.Raise();
  EXPECT_EQ(label->text, "1/5") << "the next sector, with the enemy of it already dead";

  panel->SetActive(false);
  EnemyProvider::OnDashed.Raise();
  transporter->OnTransitionFadeIn.Raise();
  EXPECT_EQ(label->text, "1/5") << "an inactive counter hears nothing";
}

}  // namespace
}  // namespace rd
