#pragma once
// Loads the level scene of the saved level on top of the main scene, reloads it after a loss,
// replaces it by the next one after a win, and reshuffles the level order once per pass
// through the level list. Scenes go by build index; the level scene, once loaded, is the
// second loaded scene (position 1), after the main scene.
//
// Each loading operation completes when the new level scene is loaded and active; the game
// flow awaits one before it starts the next, so at most one runs at a time. A scene operation
// on a build index that does not exist fails the operation (ContentError).

#include <cstdint>
#include <memory>

#include "levels/save_data.h"
#include "platform/core/component.h"
#include "platform/tasks/task.h"

namespace rd {

class SceneManager;
class SceneOperation;

class LevelLoader : public Behaviour {
 public:
  Ref<SaveData> _saveData;
  // The loaded level in the loader's own count: the saved Level wrapped into 1..n by
  // FirstLaunch, then advanced without wrapping by LoadNextLevel. Never saved.
  int32_t saveDataLevel = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &LevelLoader::_saveData);
    f.Field("saveDataLevel", &LevelLoader::saveDataLevel);
  }

  // Loads the saved level's scene (at start-up).
  Task<void> FirstLaunch();
  // Unloads and loads the same level scene (after a loss). Needs FirstLaunch first.
  Task<void> ReloadLevel();
  // Unloads the level just played, advances the saved Level in memory (saving only when it
  // reshuffles), and loads the next level's scene (after a win). Needs FirstLaunch first.
  Task<void> LoadNextLevel();

  // The saved level number.
  int CurrentLevel() const;

 private:
  int levelsCount() const;
  void TryShuffleLevelsList();
  int GetSceneBuildIndex(int level) const;
  SaveData& saveData() const;
  void ActivateLevelScene(SceneManager& scenes) const;
};

}  // namespace rd
