#pragma once
// The game's content folder: the build list (content/build.json, scene files by build
// index, 0 = main), scene files and asset files (content/assets/<Name>.json). Assets are
// loaded once and shared by reference: every scene that names the same asset gets the
// same object. A World service: world.Service<Content>().
//
// File formats (all JSON; the README's "Content format" is the designers' description):
//   build.json     {"scenes": ["scenes/main.json", "scenes/level_1.json", ...]}
//   asset file     {"type": "GameSettings", "fields": {"delayBeforeWin": 0.5, ...}}
//   scene file     {"name": "Main", "objects": [OBJECT...], "templates": [OBJECT...]}
//   template file  templates/<name>.json: {"object": OBJECT, "templates": [OBJECT...]}
//   OBJECT         {"id": "player", "name": "Player", "layer": "Player", "active": true,
//                   "position": [x,y,z], "rotation": [pitch,yaw,roll] (degrees), "scale": [x,y,z],
//                   "components": [{"type": "Rigidbody", "enabled": true, "fields": {...}}],
//                   "children": [OBJECT...]}
//               or an instance of a template file:
//                  {"instance": "enemy", "id", "name", "layer", "active", "position", "rotation",
//                   "scale" (each replaces the template root's), "overrides": [{"path": "Body/Hips",
//                   "type": "Rigidbody", "fields": {...}}], "children": [OBJECT...] (appended)}
// A reference field holds the id of an object of the same file ("player": the object, its
// transform, or its first component of the field's type), of a template, "asset:Name" for an
// asset or "template:name" for a template file. Ids are local to their file; each instance
// is a copy with ids of its own. Every key is checked: an unknown component type, field or
// key, a duplicate key, a wrong or out-of-range value or a dangling reference is a
// ContentError naming the file, the JSON path and what was expected (for a fault inside a
// template file, also where the instance is), and nothing of that file is applied.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/scene_object.h"
#include "platform/scene/scene_manager.h"

namespace rd {

class World;
namespace scene_detail {
class ParsedFiles;
}

// A scene file turned into detached objects, ready to be added to a world.
struct LoadedScene {
  std::string name;
  std::string file;
  std::vector<std::unique_ptr<SceneObject>> roots;
  // Objects that are only instantiated (never active themselves); they live as long as the
  // scene does.
  std::vector<std::unique_ptr<SceneObject>> templates;
};

class Content {
 public:
  // Objects, components and overrides one scene load may make, instances expanded; past it the
  // load is a ContentError at the object that crossed it. Instances multiply: seven small files
  // each instancing the next ten times would ask for 10^7 objects, so the count is checked as
  // each is about to be made. The biggest shipped level makes about 1,500; sixty times that is
  // still allowed, far more than a phone could draw.
  static constexpr std::size_t kMaxSceneItems = 100000;

  explicit Content(World& world);
  ~Content();

  // Defaults to AppPaths::contentFolder, or the RAGDASH_CONTENT environment variable.
  const std::string& folder();
  void SetFolder(std::string folder);

  int sceneCount();
  const std::string& ScenePath(int buildIndex);   // relative to the folder
  // The scene file's "name" (its path when it has none); reads that one file the first time.
  std::string SceneName(int buildIndex);
  int BuildIndexOf(const std::string& name);      // -1 if none; reads names up to the match

  // Throws ContentError.
  std::unique_ptr<LoadedScene> LoadScene(int buildIndex);
  std::unique_ptr<LoadedScene> LoadSceneFile(const std::string& relativePath);
  Asset* GetAsset(const std::string& name);
  template <class T>
  T* Get(const std::string& name) {
    return dynamic_cast<T*>(GetAsset(name));
  }

  // Reads a whole file below the folder; throws ContentError naming it.
  std::string ReadFile(const std::string& relativePath);
  // The scene and template files parsed so far (internal to the scene reader).
  scene_detail::ParsedFiles& parsedFiles() { return *parsed_; }

 private:
  void LoadBuildList();
  World& world_;
  std::string folder_;
  bool build_loaded_ = false;
  std::vector<std::string> scenes_;
  std::vector<std::optional<std::string>> names_;  // read when first asked
  std::map<std::string, std::unique_ptr<Asset>> assets_;
  std::unique_ptr<scene_detail::ParsedFiles> parsed_;
};

}  // namespace rd
