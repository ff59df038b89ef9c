#pragma once
// The main scene of the game built in code (one panel per menu kind, the menu switcher, the
// analytics events, the level loader and the controller, wired as a scene would wire them),
// level scenes from a small content folder, the assets held by the test, and a fresh private
// data folder. Frames are driven by hand.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/analytics_custom_events.h"
#include "flow/flow_types.h"
#include "flow/game_behaviour.h"
#include "flow/menu.h"
#include "flow/menu_switcher.h"
#include "levels/game_settings.h"
#include "levels/level_loader.h"
#include "levels/levels_types.h"
#include "levels/save_data.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "tests/levels/spine_test_support.h"

namespace rd::test {

class ControllerTest : public testing::Test {
 protected:
  static constexpr int kLevelScenes = 5;

  ControllerTest() {
    RegisterFlowTypes(TypeRegistry::Global());
    RegisterLevelsTypes(TypeRegistry::Global());
    WriteLevelContent(content, kLevelScenes);
    world.Service<AppPaths>().dataFolder = data.path().string();
    world.Service<Content>().SetFolder(content.path().string());
    world.CreateScene("Main", 0);
    for (int k = 1; k <= kLevelScenes; ++k)
      save->saveDataWrapper.levelsData.LevelInfos.push_back(LevelInfo{k});
  }

  void BuildMainScene() {
    SceneObject* canvas = world.CreateObject("Canvas");
    const MenuType kinds[] = {MenuType::Prepare, MenuType::Game, MenuType::Lose, MenuType::Win};
    menus = world.CreateObject("Menus")->AddComponent<MenuSwitcher>();
    for (size_t i = 0; i < 4; ++i) {
      panels[i] = world.CreateObject("Panel", canvas)->AddComponent<Menu>();
      panels[i]->type = kinds[i];
      menus->menuItems.emplace_back(panels[i]);
    }
    events = world.CreateObject("Analytics")->AddComponent<AnalyticsCustomEvents>();
    loader = world.CreateObject("LevelLoader")->AddComponent<LevelLoader>();
    loader->_saveData = save.get();
    controller = world.CreateObject("Game")->AddComponent<GameBehaviour>();
    controller->_saveData = save.get();
    controller->_gameSettings = settings.get();
    controller->_levelLoader = loader;
    controller->_analyticsCustomEvents = events;
  }

  void Frame() { world.Step(1.0 / 60); }

  // Builds the main scene and runs frames until the first state has started.
  void StartUp() {
    BuildMainScene();
    for (int frame = 0; frame < 10 && !controller->currentState(); ++frame) Frame();
    ASSERT_NE(controller->currentState(), nullptr) << "the start-up never started a state";
  }

  // Runs frames until no switch is under way.
  void FinishSwitch() {
    for (int frame = 0; frame < 10 && controller->switchUnderWay(); ++frame) Frame();
    ASSERT_FALSE(controller->switchUnderWay()) << "the switch never finished";
  }

  GameState* State(size_t position) const { return controller->allGameStates().at(position).get(); }
  template <class T>
  bool CurrentIs() const {
    return dynamic_cast<T*>(controller->currentState()) != nullptr;
  }

  std::vector<std::string> SwitchLines() const {
    std::vector<std::string> out;
    for (const auto& line : log.info)
      if (line.rfind("[STATE: Game] Set state to ", 0) == 0) out.push_back(line);
    return out;
  }
  // Position of the first console line that begins with `prefix`, or -1.
  int LineIndex(const std::string& prefix) const {
    for (size_t i = 0; i < log.info.size(); ++i)
      if (log.info[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  }

  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    if (!data.Has("analytics.jsonl")) return out;
    std::istringstream in(data.Get("analytics.jsonl"));
    for (std::string line; std::getline(in, line);)
      out.push_back(nlohmann::json::parse(line)["event"]);
    return out;
  }

  // The kinds of the panels that are shown.
  std::vector<MenuType> ShownPanels() const {
    std::vector<MenuType> out;
    for (Menu* panel : panels)
      if (panel->object().activeSelf()) out.push_back(panel->type);
    return out;
  }

  // The level scene: the second loaded scene, which is active.
  int LevelSceneIndex() {
    SceneManager& scenes = world.Service<SceneManager>();
    if (scenes.sceneCount() != 2) return -1;
    Scene* level = scenes.GetSceneAt(1);
    EXPECT_EQ(scenes.GetActiveScene(), level);
    return level->buildIndex();
  }

  SaveDataWrapper& record() { return save->saveDataWrapper; }

  TempFolder data, content;
  log::LogCapture log;
  World world;
  std::unique_ptr<SaveData> save = std::make_unique<SaveData>();
  std::unique_ptr<GameSettings> settings = std::make_unique<GameSettings>();
  std::array<Menu*, 4> panels{};
  MenuSwitcher* menus = nullptr;
  AnalyticsCustomEvents* events = nullptr;
  LevelLoader* loader = nullptr;
  GameBehaviour* controller = nullptr;
};

}  // namespace rd::test
