#include "levels/main_scene_loader.h"

#include <exception>

#include "flow/game_behaviour.h"
#include "levels/required_reference.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"

namespace rd {

bool MainSceneLoader::AnyGameControllerLoaded() const {
  for (const auto& scene : world().scenes())
    for (const auto& root : scene->roots())
      if (root->GetComponentInChildren<GameBehaviour>(/*includeInactive=*/true)) return true;
  return false;
}

void MainSceneLoader::OnCreate() {
  if (AnyGameControllerLoaded()) return;
  // Scene data faults fail this hand-over only; the level scene stays as it is.
  try {
    HandOverToMainScene();
  } catch (const std::exception& e) {
    log::Errorf("MainSceneLoader: cannot hand over to the main scene: {}", e.what());
  }
}

void MainSceneLoader::HandOverToMainScene() {
  SaveData& save = RequireReference(_saveData, *this, "_saveData");
  SceneManager& scenes = world().Service<SceneManager>();
  Scene* active = scenes.GetActiveScene();
  if (!active) throw std::runtime_error("there is no active scene");
  if (save.HasSaveFile()) save.Load();
  save.saveDataWrapper.Level = active->buildIndex();
  save.Save();
  scenes.LoadScene(_mainSceneBuildIndex);
}

}  // namespace rd
