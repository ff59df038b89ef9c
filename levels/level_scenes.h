#pragma once
// Which scenes of the build list the level list may name, checked on the scenes' objects as the
// content builds them, detached: none of them runs. A level scene holds an active
// LevelSectorsProvider (the first one found is the one the level provider takes) with at least
// one active LevelSector below it; every sector has an active SectorStartPoint and an active
// SectorExit below it, and a Health beside each of its targets. The main scene is the one that
// holds the game controller.
//
// A level list that names anything else would load the main scene as a level every frame, or
// leave the game on the start panel for good; these faults are content errors, found before
// anything is saved (see KeepContentError of the scene manager).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/save_data_wrapper.h"

namespace rd {

class Content;
class World;

// What a scene of the build list is, for the level list and the main scene loader.
struct SceneVerdict {
  bool holdsController = false;  // some object of it, active or not, holds a GameBehaviour
  bool hasSectorsProvider = false;
  // For a scene with a sectors provider: the first fault of its structure, "FILE: at 'OBJECT':
  // what" (the object by its names from its root); empty for a playable level.
  std::string structureFault;
  bool playableLevel() const { return hasSectorsProvider && structureFault.empty(); }
};

// A World service. Reads and builds each scene once, the first time it is asked about.
class LevelScenes {
 public:
  explicit LevelScenes(World& world);

  // Throws ContentError for a build index out of range or a file that does not load.
  const SceneVerdict& Of(int buildIndex);

  // The faults of the played entries of `levels` (LevelInfos, or Default while it is empty), one
  // line each: "FILE: at ROOT/levelsData/LevelInfos/2/levelSceneIndex: ..." for an entry out of
  // the build list or naming no level scene; a level scene whose structure is broken gives its
  // own fault, which names the scene file and the object. A scene file that does not load throws
  // ContentError.
  std::vector<std::string> LevelListFaults(const LevelsData& levels, const std::string& file, std::string_view root);

  // Full name of a file of the content folder, as content errors name it.
  std::string FileName(const std::string& relative) const;

 private:
  World& world_;
  std::map<int, SceneVerdict> verdicts_;
};

// The faults of an initial record, the asset `assetFile` holds: a Level below 1 (levels count
// from 1), then those of its level list (LevelListFaults).
std::vector<std::string> InitialRecordFaults(LevelScenes& scenes, const SaveDataWrapper& record,
                                             const std::string& assetFile);

// "FILE: at PATH" of field `field` of the first component of type `type` that scene `buildIndex`
// writes itself: the field's value when the file sets it, else the component (which then has the
// field's default), or the override of an instance that sets it. Just "FILE" when the scene file
// writes no such component (it comes from a template file) or does not read.
std::string FieldPlace(Content& content, int buildIndex, std::string_view type, std::string_view field);

// Keeps `message` as the run's content error and throws it as a ContentError.
[[noreturn]] void FailContent(World& world, const std::string& message);

}  // namespace rd
