#include "app/check_content.h"

#include <map>
#include <vector>

#include "app/launcher.h"
#include "app/types.h"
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

}  // namespace

int CheckContent(const std::string& contentFolder, bool json, std::FILE* out, std::FILE* err) {
  RegisterAllTypes();
  World world;
  world.Service<AppPaths>().contentFolder = contentFolder;
  Content& content = world.Service<Content>();
  std::vector<SceneCount> scenes;
  try {
    const int count = content.sceneCount();
    for (int i = 0; i < count; ++i) {
      const std::unique_ptr<LoadedScene> loaded = content.LoadScene(i);
      SceneCount& s = scenes.emplace_back();
      s.index = i;
      s.name = loaded->name;
      for (const auto& root : loaded->roots) Count(*root, s);
    }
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
