#include "levels/level_loader.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "levels/level_order.h"
#include "levels/required_reference.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/tasks/waits.h"

namespace rd {
namespace {

constexpr int kLevelScenePosition = 1;

// Yields a frame at a time until `op` is done; the first test is made at once. The loader may
// go away with its scene while it waits (a replacing load): the operation then fails instead
// of resuming into a destroyed component.
Task<void> Finish(std::shared_ptr<SceneOperation> op, Ref<LevelLoader> loader) {
  while (!op->done()) {
    co_await NextFrame();
    if (!loader)
      throw std::runtime_error("the level loader was destroyed while a level scene loaded");
  }
}

}  // namespace

SaveData& LevelLoader::saveData() const { return RequireReference(_saveData, *this, "_saveData"); }

int LevelLoader::CurrentLevel() const { return saveData().saveDataWrapper.Level; }

int LevelLoader::levelsCount() const {
  return static_cast<int>(saveData().saveDataWrapper.levelsData.LevelInfos.size());
}

int LevelLoader::GetSceneBuildIndex(int level) const {
  return level_order::SceneBuildIndex(saveData().saveDataWrapper.levelsData, level);
}

void LevelLoader::TryShuffleLevelsList() {
  SaveData& save = saveData();
  if (level_order::ApplyShuffleRules(save.saveDataWrapper.levelsData, CurrentLevel())) save.Save();
}

void LevelLoader::ActivateLevelScene(SceneManager& scenes) const {
  scenes.SetActiveScene(scenes.GetSceneAt(kLevelScenePosition));
}

Task<void> LevelLoader::FirstLaunch() {
  // A level below 1 (asset data; a loaded file never holds one) plays as level 1.
  const int level = std::max(CurrentLevel(), 1);
  saveDataLevel = level_order::WrapLevel(level, levelsCount());
  SceneManager& scenes = world().Service<SceneManager>();
  const Ref<LevelLoader> self(this);
  std::shared_ptr<SceneOperation> load =
      scenes.LoadSceneAdditiveAsync(GetSceneBuildIndex(saveDataLevel));
  co_await Finish(std::move(load), self);
  ActivateLevelScene(scenes);
}

Task<void> LevelLoader::ReloadLevel() {
  SceneManager& scenes = world().Service<SceneManager>();
  const Ref<LevelLoader> self(this);
  const int scene = GetSceneBuildIndex(saveDataLevel);
  std::shared_ptr<SceneOperation> unload = scenes.UnloadSceneAsync(scene);
  co_await Finish(std::move(unload), self);
  std::shared_ptr<SceneOperation> load = scenes.LoadSceneAdditiveAsync(scene);
  co_await Finish(std::move(load), self);
  ActivateLevelScene(scenes);
}

Task<void> LevelLoader::LoadNextLevel() {
  SceneManager& scenes = world().Service<SceneManager>();
  const Ref<LevelLoader> self(this);
  std::shared_ptr<SceneOperation> unload =
      scenes.UnloadSceneAsync(GetSceneBuildIndex(saveDataLevel));
  int32_t& level = saveData().saveDataWrapper.Level;
  if (level_order::NextLevel(level) == level) {
    log::Errorf("[LEVEL] level {} is the highest level number; the next level keeps it", level);
  }
  level = level_order::NextLevel(level);
  saveDataLevel = level_order::NextLevel(saveDataLevel);
  TryShuffleLevelsList();
  co_await Finish(std::move(unload), self);
  // After a reshuffle this looks the level up in the new order.
  std::shared_ptr<SceneOperation> load =
      scenes.LoadSceneAdditiveAsync(GetSceneBuildIndex(saveDataLevel));
  co_await Finish(std::move(load), self);
  ActivateLevelScene(scenes);
}

}  // namespace rd
