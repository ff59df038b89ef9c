#pragma once
// Lets a level scene be started on its own: when it is created in a world whose loaded scenes
// hold no game controller, it records the active scene's build index as the saved Level,
// saves, and loads the main scene in place of every loaded scene. The main scene's controller
// then loads that level through the level list, which maps level k back to the scene with
// build index k when the list gives level k that scene.
//
// An existing save file is read first, so the player's money, vibration switch and level order
// are kept; only Level changes. A main scene index that names no scene with a game controller,
// or an initial level list that cannot be played, is a content error found before the save.

#include <cstdint>
#include <string>

#include "levels/save_data.h"
#include "platform/core/component.h"

namespace rd {

class World;

// Empty when `mainSceneBuildIndex`, the main scene index of a MainSceneLoader in scene
// `ownBuildIndex`, names a scene that holds a game controller; otherwise the fault, "FILE: at
// PATH: _mainSceneBuildIndex ...". Throws ContentError when the build list or that scene does
// not load.
std::string MainSceneIndexFault(World& world, int ownBuildIndex, int mainSceneBuildIndex);

class MainSceneLoader : public Behaviour {
 public:
  int32_t _mainSceneBuildIndex = 0;
  Ref<SaveData> _saveData;

  template <class F>
  static void Describe(F& f) {
    f.Field("_mainSceneBuildIndex", &MainSceneLoader::_mainSceneBuildIndex);
    f.Field("_saveData", &MainSceneLoader::_saveData);
  }

  void OnCreate() override;

 private:
  bool AnyGameControllerLoaded() const;
  void HandOverToMainScene();
  // A content error unless _mainSceneBuildIndex names a scene that holds a game controller: a
  // level scene named there would save and load itself without end.
  void CheckMainScene(int ownBuildIndex) const;
};

}  // namespace rd
