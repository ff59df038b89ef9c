#pragma once
// The main scene of the game built in code (one panel per menu kind, the menu switcher, the
// analytics events, the level loader, the camera rig, the player provider, round money and
// kills, the level provider, the transporter with its fade, slow motion, the progress bar and
// the controller, wired as a scene would wire them), playable level scenes from a small
// content folder (playable_levels.h), the assets held by the test, and a fresh private data
// folder. Frames are driven by hand.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "feel/camera_selector.h"
#include "feel/feel_types.h"
#include "feel/rotate_to_player_view.h"
#include "feel/slow_motion.h"
#include "flow/analytics_custom_events.h"
#include "flow/flow_types.h"
#include "flow/game_behaviour.h"
#include "flow/menu.h"
#include "flow/menu_switcher.h"
#include "levels/game_settings.h"
#include "levels/level_loader.h"
#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/levels_types.h"
#include "levels/player_transporter.h"
#include "levels/save_data.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_types.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/physics/register_physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"
#include "player/dash_behaviour.h"
#include "player/dash_player_provider.h"
#include "player/dash_target.h"
#include "player/health.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"
#include "player/player_provider.h"
#include "player/player_types.h"
#include "tests/flow/field_access.h"
#include "tests/flow/playable_levels.h"
#include "tests/levels/spine_test_support.h"
#include "tests/ui/progress_bar_builder.h"
#include "ui/level_progress_ui.h"
#include "ui/ui_types.h"

namespace rd::test {

class ControllerTest : public testing::Test {
 protected:
  static constexpr int kLevelScenes = 5;
  // Sectors of the level scenes 1 to 5; level 7 plays scene 2.
  static inline const std::vector<int> kSectors{3, 3, 4, 3, 5};

  ControllerTest() {
    RegisterGameTypes();
    WritePlayableLevels(content, kSectors);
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

    mainCamera = world.CreateObject("Main Camera")->AddComponent<Camera>();
    SceneObject* follow = world.CreateObject("Follow Camera");
    virtualCamera = follow->AddComponent<VirtualCamera>();
    rotate = follow->AddComponent<RotateToPlayerView>();
    cameras = world.CreateObject("Camera Rig")->AddComponent<CameraSelector>();
    cameras->_rotateToPlayer = rotate;
    cameras->cameras.emplace_back(virtualCamera);
    cameras->cameraFollowDamping = 0.5f;

    SceneObject* player = world.CreateObject("Player Systems");
    players = player->AddComponent<PlayerProvider>();
    money = player->AddComponent<PlayerCurrency>();
    SetField(*money, "_saveData", Ref<SaveData>(save.get()));
    kills = player->AddComponent<PlayerKillsRecorder>();
    levels = world.CreateObject("Levels")->AddComponent<LevelProvider>();
    SetField(*levels, "_saveData", Ref<SaveData>(save.get()));
    slowMotion = world.CreateObject("Slow Motion")->AddComponent<SlowMotion>();

    SceneObject* fade = world.CreateObject("Fade", canvas);
    fadeImage = fade->AddComponent<RawImage>();
    fadeImage->color = Color::Black(0);
    transporter = world.CreateObject("Transporter")->AddComponent<PlayerTransporter>();
    transporter->_fadeImage = fadeImage;
    progress = BuildProgressBar(world, canvas, save.get(), stepTemplate);

    controller = world.CreateObject("Game")->AddComponent<GameBehaviour>();
    controller->_saveData = save.get();
    controller->_gameSettings = settings.get();
    controller->_levelLoader = loader;
    controller->_cameraSelector = cameras;
    controller->_playerProvider = players;
    controller->_levelProvider = levels;
    controller->_playerTransporter = transporter;
    controller->_slowMotion = slowMotion;
    controller->_analyticsCustomEvents = events;
    controller->_playerCurrency = money;
    controller->_playerKills = kills;
    controller->_levelProgressUI = progress;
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

  std::vector<std::string> Events() const { return ReadEvents(data); }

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

  // The loaded level's sectors provider and player, as the states see them.
  LevelSectorsProvider& Sectors() const {
    LevelSectorsProvider* s = levels->LevelSectorsProvider();
    EXPECT_NE(s, nullptr) << "no level set up";
    return *s;
  }
  DashPlayerProvider& Player() const {
    DashPlayerProvider* p = players->Player();
    EXPECT_NE(p, nullptr) << "no player placed";
    return *p;
  }
  Health& PlayerHealth() const { return *Player().health; }
  // Kills the live targets of the current sector.
  void ClearCurrentSector() { KillTargets(Sectors().CurrentSector()); }
  static void KillTargets(const LevelSector& sector) {
    for (const Ref<DashTarget>& target : sector.allDashTargets())
      if (Health* h = target ? target->GetComponent<Health>() : nullptr; h && h->HP() > 0) h->ApplyDamage(10);
  }
  // Runs frames of real time.
  void RunFor(double seconds) {
    const double end = world.clock().realTime + seconds;
    while (world.clock().realTime < end - 1e-9) Frame();
  }
  // Runs frames until `done` holds, at most `seconds` of real time; false if it never did.
  template <class Pred>
  bool RunUntil(Pred done, double seconds = 10) {
    const double end = world.clock().realTime + seconds;
    while (!done()) {
      if (world.clock().realTime >= end) return false;
      Frame();
    }
    return true;
  }

  TempFolder data, content;
  log::LogCapture log;
  World world;
  std::unique_ptr<SaveData> save = std::make_unique<SaveData>();
  std::unique_ptr<GameSettings> settings = std::make_unique<GameSettings>();
  std::array<Menu*, 4> panels{};
  MenuSwitcher* menus = nullptr;
  AnalyticsCustomEvents* events = nullptr;
  LevelLoader* loader = nullptr;
  Camera* mainCamera = nullptr;
  VirtualCamera* virtualCamera = nullptr;
  RotateToPlayerView* rotate = nullptr;
  CameraSelector* cameras = nullptr;
  PlayerProvider* players = nullptr;
  PlayerCurrency* money = nullptr;
  PlayerKillsRecorder* kills = nullptr;
  LevelProvider* levels = nullptr;
  SlowMotion* slowMotion = nullptr;
  RawImage* fadeImage = nullptr;
  PlayerTransporter* transporter = nullptr;
  std::unique_ptr<SceneObject> stepTemplate;
  LevelProgressUI* progress = nullptr;
  GameBehaviour* controller = nullptr;
};

}  // namespace rd::test
