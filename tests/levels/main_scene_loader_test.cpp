#include "levels/main_scene_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "flow/flow_types.h"
#include "flow/game_behaviour.h"
#include "levels/levels_types.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "tests/levels/spine_test_support.h"

namespace rd {
namespace {

// A world in which only a level scene (build index 3) is loaded, as when it is started alone.
class MainSceneLoaderTest : public testing::Test {
 protected:
  MainSceneLoaderTest() {
    RegisterFlowTypes(TypeRegistry::Global());
    RegisterLevelsTypes(TypeRegistry::Global());
    // A main scene that holds a controller (inactive: it does not start) and levels with a sector.
    test::WriteLevelContent(content, 3, R"({"name": "Main", "objects": [{"name": "Game", "active": false,
      "components": [{"type": "GameBehaviour"}]}]})");
    for (int k = 1; k <= 3; ++k)
      content.Put("level_" + std::to_string(k) + ".json", R"({"name": "Level )" + std::to_string(k) + R"(", "objects": [
        {"name": "Sectors", "components": [{"type": "LevelSectorsProvider"}], "children": [{"name": "Sector",
          "components": [{"type": "LevelSector"}], "children": [{"name": "Start", "components": [{"type": "SectorStartPoint"}]},
          {"name": "Exit", "components": [{"type": "SectorExit"}]}]}]}]})");
    world.Service<AppPaths>().dataFolder = data.path().string();
    world.Service<Content>().SetFolder(content.path().string());
    save->saveDataWrapper.Currency = 5;
    save->saveDataWrapper.levelsData.LevelInfos = {LevelInfo{1}, LevelInfo{2}, LevelInfo{3}};
  }

  // The loader acts when it is created, so it is wired before it joins the scene.
  void StartLevelScene() {
    auto object = std::make_unique<SceneObject>("MainSceneLoader");
    auto* loader = object->AddComponent<MainSceneLoader>();
    loader->_saveData = save.get();
    world.AddRoot(std::move(object), &level);
  }

  test::TempFolder data, content;
  World world;
  Scene& level = world.CreateScene("Level 3", 3);
  std::unique_ptr<SaveData> save = std::make_unique<SaveData>();
  log::LogCapture log;
};

TEST_F(MainSceneLoaderTest, RecordsTheLevelKeepsTheRestOfTheSaveAndHandsOverToTheMainScene) {
  SaveDataWrapper saved;
  saved.Level = 1;
  saved.VibrationsEnabled = true;
  saved.Currency = 70;
  saved.levelsData.needShuffle = false;
  saved.levelsData.LevelInfos = {LevelInfo{3}, LevelInfo{1}, LevelInfo{2}};
  data.Put("save_data.json", json::ToText(saved, json::Style::Indented));

  StartLevelScene();
  SaveDataWrapper expected = saved;
  expected.Level = 3;
  EXPECT_EQ(data.Get("save_data.json"), json::ToText(expected, json::Style::Indented));
  EXPECT_EQ(save->saveDataWrapper.Currency, 70);

  world.Step(1.0 / 60);
  SceneManager& scenes = world.Service<SceneManager>();
  ASSERT_EQ(scenes.sceneCount(), 1);
  EXPECT_EQ(scenes.GetActiveScene()->name(), "Main");
  EXPECT_EQ(scenes.GetActiveScene()->buildIndex(), 0);
}

TEST_F(MainSceneLoaderTest, OnAFirstLaunchSavesTheInitialRecordWithTheLevel) {
  StartLevelScene();
  SaveDataWrapper expected = save->saveDataWrapper;
  EXPECT_EQ(expected.Level, 3);
  EXPECT_EQ(expected.Currency, 5);
  EXPECT_EQ(data.Get("save_data.json"), json::ToText(expected, json::Style::Indented));
}

TEST_F(MainSceneLoaderTest, DoesNothingWhileAGameControllerIsLoaded) {
  Scene& main = world.CreateScene("Main", 0);
  auto holder = std::make_unique<SceneObject>("Holder");
  holder->SetActive(false);  // a loaded controller counts, active or not
  auto controller = std::make_unique<SceneObject>("Game");
  controller->AddComponent<GameBehaviour>();
  holder->AddChild(std::move(controller));
  world.AddRoot(std::move(holder), &main);

  StartLevelScene();
  world.Step(1.0 / 60);
  EXPECT_FALSE(data.Has("save_data.json"));
  EXPECT_EQ(save->saveDataWrapper.Level, 1);
  EXPECT_EQ(world.Service<SceneManager>().sceneCount(), 2);
}

TEST_F(MainSceneLoaderTest, WithoutItsRecordItLogsAndLeavesTheLevelSceneAlone) {
  auto object = std::make_unique<SceneObject>("MainSceneLoader");
  object->AddComponent<MainSceneLoader>();
  world.AddRoot(std::move(object), &level);
  world.Step(1.0 / 60);
  EXPECT_TRUE(log.ErrorContains("_saveData is not set"));
  EXPECT_EQ(world.Service<SceneManager>().GetActiveScene(), &level);
}

}  // namespace
}  // namespace rd
