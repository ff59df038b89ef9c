// A level scene started on its own, from content files as the game ships them: it records
// itself as the saved level, hands over to the main scene, and the controller then loads that
// level through the level list.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
#include "tests/levels/spine_test_support.h"

namespace rd {
namespace {

constexpr const char* kMainScene = R"({
  "name": "Main",
  "objects": [
    {"id": "menus", "name": "Menus",
     "components": [{"type": "MenuSwitcher",
                     "fields": {"menuItems": ["start", "play", "lose", "win"]}}]},
    {"id": "start", "name": "Start panel", "components": [{"type": "Menu", "fields": {"type": 0}}]},
    {"id": "play", "name": "Play panel", "components": [{"type": "Menu", "fields": {"type": 1}}]},
    {"id": "lose", "name": "Lose panel", "components": [{"type": "Menu", "fields": {"type": 2}}]},
    {"id": "win", "name": "Win panel", "components": [{"type": "Menu", "fields": {"type": 3}}]},
    {"id": "analytics", "name": "Analytics", "components": [{"type": "AnalyticsCustomEvents"}]},
    {"id": "loader", "name": "LevelLoader",
     "components": [{"type": "LevelLoader", "fields": {"_saveData": "asset:SaveData"}}]},
    {"id": "fps", "name": "FPS", "components": [{"type": "SetTargetFPS"}]},
    {"id": "game", "name": "Game",
     "components": [{"type": "GameBehaviour", "fields": {
       "_saveData": "asset:SaveData", "_gameSettings": "asset:GameSettings",
       "_levelLoader": "loader", "_analyticsCustomEvents": "analytics"}}]}
  ]
})";

// Every level scene carries the hand-over, as every level of the game does.
std::string LevelScene(int k) {
  return R"({"name": "Level )" + std::to_string(k) + R"(", "objects": [
    {"id": "start", "name": "Start alone", "components": [
      {"type": "MainSceneLoader",
       "fields": {"_mainSceneBuildIndex": 0, "_saveData": "asset:SaveData"}}]}]})";
}

TEST(LevelStartedAlone, RecordsItselfAndTheMainSceneLoadsItThroughTheLevelList) {
  RegisterFlowTypes(TypeRegistry::Global());
  RegisterLevelsTypes(TypeRegistry::Global());
  test::TempFolder data, content;
  content.Put("build.json",
              R"({"scenes": ["main.json", "level_1.json", "level_2.json", "level_3.json"]})");
  content.Put("main.json", kMainScene);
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
}

}  // namespace
}  // namespace rd
