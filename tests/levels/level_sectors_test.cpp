#include "levels/level_sectors_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/required_reference.h"
#include "levels/save_data.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

class LevelSectorsTest : public test::CombatTest {
 protected:
  struct SectorParts {
    LevelSector* sector = nullptr;
    SceneObject* start = nullptr;
    SceneObject* exit = nullptr;
    std::vector<Health*> targets;
  };

  // A level of sectors along z; `kinds` per sector: 'e' an enemy, 't' a target that is not one.
  void Build(const std::vector<std::string>& kinds) {
    root = Add(Detached("Sectors", {0, 0, 0}));
    sectorsProvider = root->AddComponent<LevelSectorsProvider>();
    for (size_t s = 0; s < kinds.size(); ++s) {
      SectorParts parts;
      const float z = 20.0f * static_cast<float>(s);
      SceneObject* sector = Add(Detached("Sector " + std::to_string(s + 1), {0, 0, z}), root);
      parts.sector = sector->AddComponent<LevelSector>();
      parts.start = Add(Detached("Start", {0, 0, 0}), sector);
      parts.start->AddComponent<SectorStartPoint>();
      for (size_t i = 0; i < kinds[s].size(); ++i) {
        const std::string name = "S" + std::to_string(s + 1) + "T" + std::to_string(i);
        const Vec3 at{float(i) * 2 - 2, 0, 8};
        if (kinds[s][i] == 'e')
          parts.targets.push_back(MakeEnemy(name, at, 100, 0, 10, 1, false, sector).health);
        else
          parts.targets.push_back(MakeTarget(name, at, 100, true, sector)->GetComponent<Health>());
      }
      parts.exit = Add(Detached("Exit", {0, 0, 15}), sector);
      parts.exit->AddComponent<SectorExit>();
      sectors.push_back(parts);
    }
  }
  void Setup(int completedStep) {
    save.saveDataWrapper.LevelCompletedStep = completedStep;
    SceneObject* main = Add(Detached("LevelProvider", {0, 0, 0}));
    levelProvider = main->AddComponent<LevelProvider>();
    test::SetField(*levelProvider, "_saveData", Ref<SaveData>(&save));
    levelProvider->Setup();
  }
  // Every event of the sectors and the provider, in order.
  void Record() {
    for (size_t s = 0; s < sectors.size(); ++s) {
      const std::string n = std::to_string(s + 1);
      listening.push_back(sectors[s].sector->OnSectorEnemyDied.Subscribe([this, n] { events.push_back("died " + n); }));
      listening.push_back(
          sectors[s].sector->OnSectorComplete.Subscribe([this, n](LevelSector&) { events.push_back("sector " + n); }));
    }
    listening.push_back(sectorsProvider->OnSectorComplete.Subscribe([this](LevelSector& done, LevelSector& next) {
      events.push_back("provider " + done.object().name() + " -> " + next.object().name());
    }));
    listening.push_back(sectorsProvider->OnLevelComplete.Subscribe([this] { events.push_back("level"); }));
  }
  void Kill(size_t sector, size_t target) { sectors[sector].targets[target]->ApplyDamage(100); }

  SaveData save;
  SceneObject* root = nullptr;
  LevelSectorsProvider* sectorsProvider = nullptr;
  LevelProvider* levelProvider = nullptr;
  std::vector<SectorParts> sectors;
  std::vector<std::string> events;
  std::vector<Connection> listening;
};

TEST_F(LevelSectorsTest, TwoClearedSectorsOfFiveAreEmptiedAndSkipped) {
  Build({"ee", "et", "e", "ee", "e"});
  Setup(2);
  EXPECT_EQ(levelProvider->LevelSectorsProvider(), sectorsProvider);
  EXPECT_EQ(sectorsProvider->LevelSectorsCount(), 5);
  EXPECT_EQ(sectorsProvider->ActiveSectorsCount(), 3);
  EXPECT_EQ(sectorsProvider->CompleteSectorCount(), 2);
  EXPECT_EQ(&sectorsProvider->CurrentSector(), sectors[2].sector);
  EXPECT_EQ(levelProvider->Step(), 3);
  for (size_t s = 0; s < 5; ++s) {
    EXPECT_EQ(sectors[s].sector->startPoint.get(), sectors[s].start->GetComponent<SectorStartPoint>());
    EXPECT_EQ(sectors[s].sector->sectorExit.get(), sectors[s].exit->GetComponent<SectorExit>());
    for (Health* t : sectors[s].targets) EXPECT_EQ(t->object().activeSelf(), s >= 2) << "sector " << s + 1;
  }
  // A skipped sector keeps its targets in its live list.
  EXPECT_EQ(sectors[0].sector->liveDashTargets().size(), 2u);
}

TEST_F(LevelSectorsTest, ASectorCompletesOnlyWhenItsNonEnemyTargetIsDestroyedToo) {
  Build({"ete", "e"});
  Record();  // before the set-up, so the sector events are seen before the provider acts
  Setup(0);
  LevelSector& first = *sectors[0].sector;
  EXPECT_EQ(first.DashTargetCount(), 3);
  EXPECT_EQ(first.EnemiesCount(), 2);
  Kill(0, 0);
  Kill(0, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"died 1", "died 1"}));
  Kill(0, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"died 1", "died 1", "died 1", "sector 1", "provider Sector 1 -> Sector 2"}));
  EXPECT_EQ(&sectorsProvider->CurrentSector(), sectors[1].sector);
  EXPECT_EQ(levelProvider->Step(), 2);
}

TEST_F(LevelSectorsTest, TheLastTargetOfTheLastSectorCompletesTheSectorThenTheLevel) {
  Build({"e", "ee"});
  Record();
  Setup(1);
  Kill(1, 0);
  Kill(1, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"died 2", "died 2", "sector 2", "level"}));
  EXPECT_EQ(sectorsProvider->ActiveSectorsCount(), 0);
}

TEST_F(LevelSectorsTest, AWaitingSectorClearedOutOfTurnLeavesTheCurrentOneCurrent) {
  Build({"e", "e", "e"});
  Record();
  Setup(0);
  Kill(1, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"died 2", "sector 2", "provider Sector 2 -> Sector 1"}));
  EXPECT_EQ(sectorsProvider->ActiveSectorsCount(), 2);
}

TEST_F(LevelSectorsTest, ADeathOfAnObjectNotInTheLiveListRaisesNoTargetDeath) {
  Build({"ee"});
  Record();
  Setup(0);
  SceneObject* stranger = Add(Detached("Stranger", {0, 0, 0}));
  sectors[0].sector->OnEnemyDied(*stranger);
  EXPECT_TRUE(events.empty());
}

// A Health at zero dies again on every damage; the sector counts it once and completes once.
TEST_F(LevelSectorsTest, ADeadTargetDyingAgainCompletesNothingASecondTime) {
  Build({"e", "e"});
  Record();
  Setup(0);
  Kill(0, 0);
  Kill(0, 0);
  Kill(1, 0);
  Kill(1, 0);
  sectors[1].targets[0]->ApplyDamage(0);
  EXPECT_EQ(events,
            (std::vector<std::string>{"died 1", "sector 1", "provider Sector 1 -> Sector 2", "died 2", "sector 2", "level"}));
}

// A skipped sector's hidden target can still be damaged from code; its sector's completion
// is not a completion of the level.
TEST_F(LevelSectorsTest, TheProviderIgnoresTheCompletionOfASectorNoLongerActive) {
  Build({"e", "e"});
  Record();
  Setup(1);
  Kill(0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"died 1", "sector 1"}));
  EXPECT_EQ(sectorsProvider->ActiveSectorsCount(), 1);
  Kill(1, 0);
  EXPECT_EQ(events.back(), "level");
}

TEST_F(LevelSectorsTest, ALevelWithoutSectorsProviderOrATargetWithoutHealthFailsTheSetup) {
  SceneObject* main = Add(Detached("LevelProvider", {0, 0, 0}));
  auto* provider = main->AddComponent<LevelProvider>();
  test::SetField(*provider, "_saveData", Ref<SaveData>(&save));
  EXPECT_THROW(provider->Setup(), MissingReference);

  SceneObject* sector = Add(Detached("Sector", {0, 0, 0}));
  auto* s = sector->AddComponent<LevelSector>();
  MakeTarget("NoHealth", {0, 0, 1}, 100, /*withHealth=*/false, sector);
  EXPECT_THROW(s->Setup(), MissingReference);
}

}  // namespace
}  // namespace rd
