// A level scene started on its own, from content files as the game ships them: it records
// itself as the saved level, hands over to the main scene, and the controller then loads that
// level through the level list.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "flow/flow_types.h"
#include "flow/game_behaviour.h"
#include "flow/prepare.h"
#include "levels/levels_types.h"
#include "levels/save_data.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "tests/flow/playable_levels.h"
#include "tests/levels/spine_test_support.h"

namespace rd {
namespace {

// The shipped content folder (the main scene, assets and templates as the game ships them),
// copied so the test can give it its own level scenes and saved-record asset.
void CopyShippedContent(const test::TempFolder& to) {
  const char* shipped = std::getenv("RAGDASH_CONTENT");
  ASSERT_NE(shipped, nullptr) << "RAGDASH_CONTENT names the content folder";
  std::filesystem::copy(shipped, to.path(), std::filesystem::copy_options::recursive |
                                                std::filesystem::copy_options::overwrite_existing);
}

// Every level scene carries the hand-over, as every level of the game does, and is playable.
std::string LevelScene(int k) {
  nlohmann::json scene;
  scene["name"] = "Level " + std::to_string(k);
  scene["objects"] = nlohmann::json::array({
      {{"id", "start"},
       {"name", "Start alone"},
       {"components",
        {{{"type", "MainSceneLoader"},
          {"fields", {{"_mainSceneBuildIndex", 0}, {"_saveData", "asset:SaveData"}}}}}}},
      {{"name", "Sectors"},
       {"components", {{{"type", "LevelSectorsProvider"}}}},
       {"children", {test::SectorObject(0), test::SectorObject(1)}}},
      test::PlayerObject(),
  });
  return scene.dump();
}

TEST(LevelStartedAlone, RecordsItselfAndTheMainSceneLoadsItThroughTheLevelList) {
  test::RegisterGameTypes();
  test::TempFolder data, content;
  CopyShippedContent(content);
  content.Put("build.json", R"({"scenes": ["scenes/main.json", "level_1.json", "level_2.json",
                                          "level_3.json"]})");
  for (int k = 1; k <= 3; ++k) content.Put("level_" + std::to_string(k) + ".json", LevelScene(k));
  content.Put("assets/SaveData.json", R"({"type": "SaveData", "fields": {"saveDataWrapper": {
    "levelsData": {"LevelInfos": [
      {"levelSceneIndex": 1}, {"levelSceneIndex": 2}, {"levelSceneIndex": 3}]}}}})");
  content.Put("assets/GameSettings.json", R"({"type": "GameSettings", "fields": {}})");
  // The player has played before: money, vibration and the level order are kept.
  data.Put("save_data.json", R"({"Level": 1, "LevelCompletedStep": 0, "VibrationsEnabled": true,
    "Currency": 70, "levelsData": {"needShuffle": false, "Default": {"levelSceneIndex": 0},
    "LevelInfos": [{"levelSceneIndex": 1}, {"levelSceneIndex": 2}, {"levelSceneIndex": 3}]}})");

  log::LogCapture log;
  World world;
  world.Service<AppPaths>().dataFolder = data.path().string();
  world.Service<Content>().SetFolder(content.path().string());
  SceneManager& scenes = world.Service<SceneManager>();
  scenes.StartWith(3);

  const auto saved = data.Json("save_data.json");
  EXPECT_EQ(saved["Level"], 3);
  EXPECT_EQ(saved["Currency"], 70);
  EXPECT_EQ(saved["VibrationsEnabled"], true);

  GameBehaviour* controller = nullptr;
  for (int frame = 0; frame < 10 && !(controller && controller->currentState()); ++frame) {
    world.Step(1.0 / 60);
    controller = world.FindObjectOfType<GameBehaviour>();
  }
  ASSERT_NE(controller, nullptr);
  EXPECT_NE(dynamic_cast<Prepare*>(controller->currentState()), nullptr);
  ASSERT_EQ(scenes.sceneCount(), 2);
  EXPECT_EQ(scenes.GetSceneAt(0)->name(), "Main");
  EXPECT_EQ(scenes.GetSceneAt(1)->buildIndex(), 3) << "level 3 is entry 2 of the list";
  EXPECT_EQ(scenes.GetActiveScene(), scenes.GetSceneAt(1));
  SaveData* save = world.Service<Content>().Get<SaveData>("SaveData");
  EXPECT_EQ(save->saveDataWrapper.Currency, 70);
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
  EXPECT_THAT(test::ReadEvents(data), testing::ElementsAre("gamestart:lvl_3:stage_1"));
}

}  // namespace
}  // namespace rd
