/*
 * Hands a level scene that was started alone over to the main scene, with the save record carrying
 * the level index across. OnCreate stops at once if a game controller is loaded; otherwise the
 * main scene index and the initial record are checked before anything is loaded or saved.
 */
#include "levels/main_scene_loader.h"

#include <exception>

#include <fmt/format.h>

#include "flow/game_behaviour.h"
#include "levels/level_scenes.h"
#include "levels/required_reference.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"

namespace rd {

bool MainSceneLoader::AnyGameControllerLoaded() const {
  // Inactive objects are searched too, so a controller that is switched off still prevents the
  // hand-over.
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
  // Both before the save: a hand-over that cannot end in a game leaves the file as it was.
  CheckMainScene(active->buildIndex());
  save.CheckInitialRecord();
  if (save.HasSaveFile()) save.Load();
  // Set after Load, which replaces the whole record and would wipe the new level. If Load could
  // not read the file, Save writes nothing and the level is kept in memory only.
  save.saveDataWrapper.Level = active->buildIndex();
  save.Save();
  scenes.LoadScene(_mainSceneBuildIndex);
}

std::string MainSceneIndexFault(World& world, int ownBuildIndex, int mainSceneBuildIndex) {
  Content& content = world.Service<Content>();
  const int count = content.sceneCount();
  std::string what;
  // The range test comes first, so Of and ScenePath are asked only about indices in the list. With
  // 12 scenes, 12 and -1 both fail and the message gives 0 to 11.
  if (mainSceneBuildIndex < 0 || mainSceneBuildIndex >= count)
    what = fmt::format("{} names no scene of the build list (it has build indices 0 to {})", mainSceneBuildIndex,
                       count - 1);
  else if (!world.Service<LevelScenes>().Of(mainSceneBuildIndex).holdsController)
    what = fmt::format("{} names {}, which holds no game controller (GameBehaviour): it is no main scene",
                       mainSceneBuildIndex, content.ScenePath(mainSceneBuildIndex));
  if (what.empty()) return {};
  return FieldPlace(content, ownBuildIndex, "MainSceneLoader", "_mainSceneBuildIndex") + ": _mainSceneBuildIndex " +
         what;
}

// A returned fault and a thrown ContentError both end in FailContent.
void MainSceneLoader::CheckMainScene(int ownBuildIndex) const {
  World& w = world();
  std::string fault;
  try {
    fault = MainSceneIndexFault(w, ownBuildIndex, _mainSceneBuildIndex);
  } catch (const ContentError& e) {
    FailContent(w, e.what());
  }
  if (!fault.empty()) FailContent(w, fault);
}

}  // namespace rd
