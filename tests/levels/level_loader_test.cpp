#include "levels/level_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "levels/levels_types.h"
#include "platform/core/paths.h"
#include "platform/json/json.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "tests/levels/spine_test_support.h"

namespace rd {
namespace {

using testing::HasSubstr;

// The main scene built in code with the loader on it; level scenes "Level k" (build index k)
// come from a content folder; the save asset is held here.
class LevelLoaderTest : public testing::Test {
 protected:
  LevelLoaderTest() {
    RegisterLevelsTypes(TypeRegistry::Global());
    test::WriteLevelContent(content, 5);
    world.Service<AppPaths>().dataFolder = data.path().string();
    world.Service<Content>().SetFolder(content.path().string());
    world.CreateScene("Main", 0);
    save->saveDataWrapper.levelsData.needShuffle = true;
    loader = world.CreateObject("Loader")->AddComponent<LevelLoader>();
    loader->_saveData = save.get();
    Random::Shared().Seed(2024);
  }

  void Order(std::vector<int> scenes) {
    auto& list = save->saveDataWrapper.levelsData.LevelInfos;
    list.clear();
    for (int s : scenes) list.push_back(LevelInfo{s});
  }
  std::vector<int> Order() const {
    std::vector<int> out;
    for (const LevelInfo& i : save->saveDataWrapper.levelsData.LevelInfos)
      out.push_back(i.levelSceneIndex);
    return out;
  }

  // Runs frames until the operation completes; fails the test if it never does.
  void Finish(Task<void> op) {
    for (int frame = 0; frame < 10 && !op.done(); ++frame) world.Step(1.0 / 60);
    ASSERT_TRUE(op.done()) << "the loading never completed";
    ASSERT_FALSE(op.failed()) << op.ErrorMessage();
  }

  // The level scene: the second loaded scene, and the active one.
  Scene* LevelScene() {
    SceneManager& scenes = world.Service<SceneManager>();
    EXPECT_EQ(scenes.sceneCount(), 2);
    if (scenes.sceneCount() < 2) return nullptr;
    Scene* level = scenes.GetSceneAt(1);
    EXPECT_EQ(scenes.GetActiveScene(), level);
    return level;
  }
  int LevelSceneIndex() {
    Scene* level = LevelScene();
    return level ? level->buildIndex() : -1;
  }

  test::TempFolder data, content;
  World world;
  std::unique_ptr<SaveData> save = std::make_unique<SaveData>();
  LevelLoader* loader = nullptr;
  log::LogCapture log;
};

TEST_F(LevelLoaderTest, FirstLaunchLoadsTheWrappedLevelAndKeepsTheSavedNumber) {
  Order({1, 2, 3, 4, 5});
  save->saveDataWrapper.Level = 12;
  Task<void> launch = loader->FirstLaunch();
  EXPECT_FALSE(launch.done()) << "a scene load completes on a later frame";
  EXPECT_EQ(loader->saveDataLevel, 2);
  Finish(std::move(launch));
  EXPECT_EQ(LevelSceneIndex(), 2);
  EXPECT_EQ(save->saveDataWrapper.Level, 12);
  EXPECT_EQ(loader->CurrentLevel(), 12);
}

TEST_F(LevelLoaderTest, ReloadLevelBringsTheSameSceneWithFreshObjects) {
  Order({3, 1, 2});
  save->saveDataWrapper.Level = 4;
  Finish(loader->FirstLaunch());
  ASSERT_EQ(LevelSceneIndex(), 3);
  Ref<SceneObject> old_marker(LevelScene()->roots().front().get());

  Finish(loader->ReloadLevel());
  EXPECT_EQ(LevelSceneIndex(), 3);
  EXPECT_FALSE(old_marker) << "the reloaded scene brings fresh objects";
  EXPECT_EQ(LevelScene()->roots().size(), 1u);
  EXPECT_EQ(save->saveDataWrapper.Level, 4);
  EXPECT_EQ(loader->saveDataLevel, 1);
  EXPECT_FALSE(data.Has("save_data.json"));
}

TEST_F(LevelLoaderTest, LoadNextLevelReshufflesAtANewPassAndSavesTheAdvancedLevel) {
  Order({1, 2, 3});
  save->saveDataWrapper.Level = 3;
  Finish(loader->FirstLaunch());
  ASSERT_EQ(LevelSceneIndex(), 3);

  Task<void> next = loader->LoadNextLevel();
  // Advanced and reshuffled before the first wait, and saved at once.
  EXPECT_EQ(save->saveDataWrapper.Level, 4);
  EXPECT_EQ(loader->saveDataLevel, 4);
  const auto file = data.Json("save_data.json");
  EXPECT_EQ(file["Level"], 4);
  EXPECT_EQ(file["levelsData"]["needShuffle"], false);
  const std::vector<int> order = Order();
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(file["levelsData"]["LevelInfos"][k]["levelSceneIndex"], order[k]);
  Finish(std::move(next));
  EXPECT_EQ(LevelSceneIndex(), order[0]) << "level 4 is looked up in the new order";

  // Level 5 re-arms the shuffle without saving; level 6 plays the new order's last entry.
  Finish(loader->LoadNextLevel());
  EXPECT_TRUE(save->saveDataWrapper.levelsData.needShuffle);
  EXPECT_EQ(data.Json("save_data.json")["Level"], 4);
  EXPECT_EQ(LevelSceneIndex(), order[1]);
  Finish(loader->LoadNextLevel());
  EXPECT_EQ(LevelSceneIndex(), order[2]);
  EXPECT_EQ(Order(), order);
}

// A file that has the shuffle disarmed (saved mid-pass by an earlier run): the second level
// of the pass arms it again, and the next pass starts reshuffled and saved.
TEST_F(LevelLoaderTest, ASavedDisarmedShuffleIsReArmedAtLevelTwoAndReshufflesTheNextPass) {
  SaveDataWrapper saved;
  saved.levelsData.needShuffle = false;
  saved.levelsData.LevelInfos = {LevelInfo{1}, LevelInfo{2}, LevelInfo{3}};
  data.Put("save_data.json", json::ToText(saved, json::Style::Indented));
  save->Initialize();
  ASSERT_FALSE(save->saveDataWrapper.levelsData.needShuffle);
  Finish(loader->FirstLaunch());

  Finish(loader->LoadNextLevel());  // level 2
  EXPECT_TRUE(save->saveDataWrapper.levelsData.needShuffle);
  Finish(loader->LoadNextLevel());  // level 3
  EXPECT_EQ(data.Json("save_data.json")["Level"], 1) << "no save before the new pass";
  Finish(loader->LoadNextLevel());  // level 4: a new pass
  const auto file = data.Json("save_data.json");
  EXPECT_EQ(file["Level"], 4) << "the reshuffle saves";
  EXPECT_EQ(file["levelsData"]["needShuffle"], false);
  EXPECT_EQ(LevelSceneIndex(), Order()[0]);
}

// The highest level number plus a win stays the highest: a signed overflow would save a
// negative level, which no lookup can place.
TEST_F(LevelLoaderTest, AWinAtTheHighestLevelNumberKeepsItAndSaysSo) {
  Order({1, 2, 3});
  save->saveDataWrapper.Level = INT32_MAX;
  Finish(loader->FirstLaunch());
  const int loaded = loader->saveDataLevel;
  Finish(loader->LoadNextLevel());
  EXPECT_EQ(save->saveDataWrapper.Level, INT32_MAX);
  EXPECT_EQ(loader->saveDataLevel, loaded + 1) << "the level scenes still advance";
  EXPECT_TRUE(log.ErrorContains("2147483647 is the highest level number"));
  // INT32_MAX % 3 is 1, the first level of a pass: the reshuffle saves the level as it is.
  EXPECT_EQ(data.Json("save_data.json")["Level"], INT32_MAX);
}

TEST_F(LevelLoaderTest, AnEmptyListPlaysTheDefaultSceneWithoutWrapOrShuffle) {
  save->saveDataWrapper.Level = 12;
  save->saveDataWrapper.levelsData.Default.levelSceneIndex = 3;
  Finish(loader->FirstLaunch());
  EXPECT_EQ(loader->saveDataLevel, 12);
  EXPECT_EQ(LevelSceneIndex(), 3);
  Finish(loader->LoadNextLevel());
  EXPECT_EQ(LevelSceneIndex(), 3);
  EXPECT_EQ(save->saveDataWrapper.Level, 13);
  EXPECT_FALSE(data.Has("save_data.json")) << "no reshuffle, so no save";
}

TEST_F(LevelLoaderTest, ALevelBelowOneInTheAssetPlaysAsLevelOne) {
  Order({2, 3, 1});
  save->saveDataWrapper.Level = 0;
  Finish(loader->FirstLaunch());
  EXPECT_EQ(loader->saveDataLevel, 1);
  EXPECT_EQ(LevelSceneIndex(), 2);
}

TEST_F(LevelLoaderTest, FaultsOfTheSceneDataFailTheOperation) {
  Order({9});  // no such build index
  Task<void> missing_scene = loader->FirstLaunch();
  ASSERT_TRUE(missing_scene.failed());
  missing_scene.Observe();
  EXPECT_THAT(missing_scene.ErrorMessage(), HasSubstr("build index 9"));

  loader->_saveData = nullptr;
  Task<void> no_record = loader->FirstLaunch();
  ASSERT_TRUE(no_record.failed());
  no_record.Observe();
  EXPECT_THAT(no_record.ErrorMessage(), HasSubstr("LevelLoader on 'Loader': _saveData is not set"));
}

TEST_F(LevelLoaderTest, ALoaderDestroyedWhileItWaitsFailsInsteadOfResuming) {
  Order({1});
  Task<void> launch = loader->FirstLaunch();
  world.Destroy(&loader->object());
  for (int frame = 0; frame < 3; ++frame) world.Step(1.0 / 60);
  ASSERT_TRUE(launch.failed());
  launch.Observe();
  EXPECT_THAT(launch.ErrorMessage(), HasSubstr("destroyed"));
}

}  // namespace
}  // namespace rd
