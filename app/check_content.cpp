#include "app/check_content.h"

#include <algorithm>
#include <map>
#include <vector>

#include "app/launcher.h"
#include "app/missing_clips.h"
#include "app/types.h"
#include "flow/game_behaviour.h"
#include "levels/level_scenes.h"
#include "levels/main_scene_loader.h"
#include "levels/save_data.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/scene/content.h"

namespace rd::app {
namespace {

struct SceneCount {
  int index = 0;
  std::string name;
  int objects = 0;
  std::map<std::string, int> components;  // by type name, sorted for a stable output
};

void Count(const SceneObject& o, SceneCount& into) {
  ++into.objects;
  for (const auto& c : o.components()) {
    if (c.get() == &o.transform()) continue;  // every object has one
    ++into.components[c->type() ? c->type()->name : "?"];
  }
  for (const auto& child : o.children()) Count(*child, into);
}

// The saved record the game controller of these roots starts from, if any.
const SaveData* ControllersRecord(const std::vector<std::unique_ptr<SceneObject>>& roots) {
  for (const auto& root : roots)
    if (const auto* game = root->GetComponentInChildren<GameBehaviour>(/*includeInactive=*/true))
      if (const SaveData* save = game->_saveData.get()) return save;
  return nullptr;
}

// A level scene started alone records its build index as the saved level, and the level
// number maps back to a scene through the level list: only level k at build index k comes
// back as itself. One line for each entry that breaks this.
std::vector<std::string> LevelsOutOfPlace(Content& content, const SaveData& save) {
  std::vector<std::string> lines;
  const std::vector<LevelInfo>& infos = save.saveDataWrapper.levelsData.LevelInfos;
  for (size_t i = 0; i < infos.size(); ++i) {
    const int level = static_cast<int>(i) + 1;
    const int index = infos[i].levelSceneIndex;
    // Entries out of the build list or on the main scene are the level list check's.
    if (index == level || index < 1 || index >= content.sceneCount()) continue;
    const std::string scene = index >= 0 && index < content.sceneCount() ? " (" + content.ScenePath(index) + ")" : "";
    lines.push_back("assets/" + save.name() + ".json: at /fields/saveDataWrapper/levelsData/LevelInfos/" +
                    std::to_string(i) + "/levelSceneIndex: level " + std::to_string(level) + " is build index " +
                    std::to_string(index) + scene + "; level " + std::to_string(level) +
                    " must be build index " + std::to_string(level) +
                    ", which a level scene started alone records as its level");
  }
  return lines;
}

}  // namespace

int CheckContent(const std::string& contentFolder, bool json, std::FILE* out, std::FILE* err) {
  RegisterAllTypes();
  World world;
  world.Service<AppPaths>().contentFolder = contentFolder;
  Content& content = world.Service<Content>();
  std::vector<SceneCount> scenes;
  const SaveData* record = nullptr;
  std::vector<std::pair<int, int>> mainSceneIndices;  // of each scene's MainSceneLoader: (scene, index)
  try {
    const int count = content.sceneCount();
    for (int i = 0; i < count; ++i) {
      const std::unique_ptr<LoadedScene> loaded = content.LoadScene(i);
      SceneCount& s = scenes.emplace_back();
      s.index = i;
      s.name = loaded->name;
      for (const auto& root : loaded->roots) Count(*root, s);
      // Assets outlive the scene that named them.
      if (!record) record = ControllersRecord(loaded->roots);
      for (const auto& root : loaded->roots)
        if (const auto* loader = root->GetComponentInChildren<MainSceneLoader>())
          mainSceneIndices.emplace_back(i, loader->_mainSceneBuildIndex);
    }
    std::vector<std::string> faults = MissingSoundClips(content);
    LevelScenes& levelScenes = world.Service<LevelScenes>();
    for (const auto& [scene, index] : mainSceneIndices)
      if (std::string line = MainSceneIndexFault(world, scene, index); !line.empty()) faults.push_back(std::move(line));
    if (record) {
      for (std::string& line : InitialRecordFaults(levelScenes, record->saveDataWrapper,
                                                   levelScenes.FileName("assets/" + record->name() + ".json")))
        faults.push_back(std::move(line));
      for (std::string& line : LevelsOutOfPlace(content, *record)) faults.push_back(std::move(line));
    }
    // A broken level named twice in the list is one fault.
    std::vector<std::string> unique;
    for (std::string& line : faults)
      if (std::find(unique.begin(), unique.end(), line) == unique.end()) unique.push_back(std::move(line));
    faults = std::move(unique);
    for (const std::string& line : faults) std::fprintf(err, "ragdash: %s\n", line.c_str());
    if (!faults.empty()) return kContent;
  } catch (const ContentError& e) {
    std::fprintf(err, "ragdash: %s\n", e.what());
    return kContent;
  }
  if (json) {
    json::Document list = json::Document::array();
    for (const SceneCount& s : scenes) {
      json::Document components = json::Document::object();
      for (const auto& [type, n] : s.components) components[type] = n;
      list.push_back({{"index", s.index}, {"name", s.name}, {"objects", s.objects}, {"components", components}});
    }
    const json::Document doc = {{"scenes", list}};
    std::fprintf(out, "%s\n", json::Dump(doc, json::Style::Compact).c_str());
    return kOk;
  }
  for (const SceneCount& s : scenes) {
    std::string line = std::to_string(s.index) + " " + s.name + ": " + std::to_string(s.objects) + " objects";
    for (const auto& [type, n] : s.components) line += ", " + type + " " + std::to_string(n);
    std::fprintf(out, "%s\n", line.c_str());
  }
  return kOk;
}

}  // namespace rd::app
