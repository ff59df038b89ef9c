// The levels of the content folder, played by taps: every target of every sector dies and
// the level completes once. The player is carried to each next sector by hand (the sector
// transition of the game flow is not part of this test).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/levels_types.h"
#include "levels/main_scene_loader.h"
#include "levels/save_data.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_types.h"
#include "platform/core/paths.h"
#include "platform/render/render_types.h"
#include "platform/scene/content.h"
#include "player/player_currency.h"
#include "tests/levels/spine_test_support.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

class LevelSceneTest : public test::CombatTest, public ::testing::WithParamInterface<int> {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  LevelSceneTest() {
    TypeRegistry& r = TypeRegistry::Global();
    RegisterLevelsTypes(r);
    RegisterAnimTypes(r);
    RegisterRenderTypes(r);
    RegisterAudioTypes(r);
    world.Service<AppPaths>().dataFolder = data.path().string();
  }

  // The level scene as the level loader brings it, beside the main-scene components the
  // placement needs. The scene's hand-over to a main scene is left out: there is none here.
  void Load(int level) {
    loaded = world.Service<Content>().LoadSceneFile("scenes/level_" + std::to_string(level) + ".json");
    std::erase_if(loaded->roots, [](const std::unique_ptr<SceneObject>& o) { return o->GetComponent<MainSceneLoader>(); });
    Scene& main = world.CreateScene("Main", 0);
    Scene& scene = world.CreateScene(loaded->name, level);
    SceneObject* providers = world.AddRoot(std::make_unique<SceneObject>("Providers"), &main);
    levelProvider = providers->AddComponent<LevelProvider>();
    test::SetField(*levelProvider, "_saveData", Ref<SaveData>(&save));
    playerProvider = providers->AddComponent<PlayerProvider>();
    currency = providers->AddComponent<PlayerCurrency>();
    test::SetField(*currency, "_saveData", Ref<SaveData>(&save));
    world.SetActiveScene(&scene);
    for (auto& root : loaded->roots) world.AddRoot(std::move(root), &scene);
  }

  test::TempFolder data;
  SaveData save;
  std::unique_ptr<LoadedScene> loaded;
  LevelProvider* levelProvider = nullptr;
  PlayerProvider* playerProvider = nullptr;
  PlayerCurrency* currency = nullptr;
};

TEST_P(LevelSceneTest, TappingKillsEveryTargetOfEverySectorAndCompletesTheLevelOnce) {
  Load(GetParam());
  // The play state's money subscription.
  Connection money = MoneyStack::OnMoneyStackAppend.Subscribe([this](int v) { currency->ApplyToRoundCurrency(v); });
  levelProvider->Setup();
  LevelSectorsProvider& sectors = *levelProvider->LevelSectorsProvider();
  ASSERT_GE(sectors.LevelSectorsCount(), 3);
  ASSERT_LE(sectors.LevelSectorsCount(), 5);
  int targets = 0, enemies = 0;
  bool someSectorHasANonEnemy = false;
  for (const Ref<LevelSector>& s : sectors.levelSectors()) {
    EXPECT_GE(s->DashTargetCount(), 2);
    EXPECT_LE(s->DashTargetCount(), 5);
    ASSERT_TRUE(s->startPoint);
    ASSERT_TRUE(s->sectorExit);
    targets += s->DashTargetCount();
    enemies += s->EnemiesCount();
    someSectorHasANonEnemy = someSectorHasANonEnemy || s->EnemiesCount() < s->DashTargetCount();
  }
  EXPECT_TRUE(someSectorHasANonEnemy);

  playerProvider->SetupPlayer(sectors.CurrentSector().startPoint->transform().position());
  playerProvider->ActivatePlayerDashBehaviour();
  playerProvider->ActivatePlayerLookAtTarget();
  DashPlayerProvider& player = *playerProvider->Player();

  int levelComplete = 0, sectorsComplete = 0;
  bool carry = false;
  Connection a = sectors.OnLevelComplete.Subscribe([&] { ++levelComplete; });
  Connection b = sectors.OnSectorComplete.Subscribe([&](LevelSector&, LevelSector&) {
    ++sectorsComplete;
    carry = true;
  });

  // A tap every 0.4 s; between sectors, once the dash is over, the player is carried to the
  // new current sector's start.
  for (int frame = 0; frame < 60 * 180 && levelComplete == 0; ++frame) {
    if (carry && !player.dashBehaviour()->onDash()) {
      carry = false;
      player.transform().SetPosition(sectors.CurrentSector().startPoint->transform().position());
    }
    if (frame % 24 == 0)
      Tap(kFrame);
    else
      Frames(1, kFrame);
  }
  Frames(180, kFrame);  // let the money fly and the bodies settle

  EXPECT_EQ(levelComplete, 1);
  EXPECT_EQ(sectorsComplete, sectors.LevelSectorsCount() - 1);
  for (const Ref<LevelSector>& s : sectors.levelSectors()) {
    EXPECT_TRUE(s->liveDashTargets().empty()) << s->object().name();
    for (const Ref<DashTarget>& t : s->allDashTargets()) EXPECT_EQ(t->health()->HP(), 0) << t->object().name();
  }
  EXPECT_EQ(currency->EarnedRoundCurrency(), enemies * 3 * 10);
  std::vector<MoneyStack*> stacks;
  world.FindObjectsOfType(stacks);
  EXPECT_TRUE(stacks.empty());  // every stack reached the player and went away
  EXPECT_GE(world.Service<Audio>().CountOf("hit"), static_cast<size_t>(enemies));
  EXPECT_EQ(world.Service<Audio>().CountOf("break"), static_cast<size_t>(targets - enemies));
  EXPECT_GT(player.health->HP(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSceneTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace rd
