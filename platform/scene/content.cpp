/*
 * Turns build indices and names into scenes and shared assets read from JSON files below one
 * folder. The build list is read at the first question about it, and a scene's display name only
 * when asked for. Loading a scene reads its file each time, but its parsed document is reused
 * while the text is unchanged, and the scene reader builds fresh objects from it. Assets take
 * another path: made once through the type registry, then owned here and handed out as raw
 * pointers.
 */
#include "platform/scene/content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/scene/detail/scene_reader.h"

namespace rd {

using json::Document;
using scene_detail::Fail;
using scene_detail::Kind;
using scene_detail::ParseContent;

Content::Content(World& world) : world_(world), parsed_(std::make_unique<scene_detail::ParsedFiles>()) {}
Content::~Content() = default;

const std::string& Content::folder() {
  // An empty folder_ means "not decided yet". The first call fixes the choice, so a later change
  // to AppPaths or the environment is not seen.
  if (folder_.empty()) {
    if (auto* paths = world_.FindService<AppPaths>(); paths && !paths->contentFolder.empty())
      folder_ = paths->contentFolder;
    else if (const char* env = std::getenv("RAGDASH_CONTENT"))
      folder_ = env;
    else
      folder_ = "content";
  }
  return folder_;
}

// The build list belongs to a folder, so it is marked unread and the next index lookup reads the
// new one.
void Content::SetFolder(std::string folder) {
  folder_ = std::move(folder);
  build_loaded_ = false;
}

std::string Content::ReadFile(const std::string& rel) {
  std::string full = folder() + "/" + rel;
  // A folder or a device named by mistake would read as nothing or without end.
  std::error_code ec;
  // With an error code these checks do not throw a filesystem exception. A missing file passes
  // here and is reported by the failed open below.
  if (std::filesystem::exists(full, ec) && !std::filesystem::is_regular_file(full, ec))
    throw ContentError(full + ": cannot be read (not a regular file)");
  std::ifstream in(full, std::ios::binary);
  if (!in) throw ContentError(full + ": cannot be read (missing file?)");
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file marks only ss as failed, not in, so it returns an empty string and the parser
  // judges it.
  if (in.bad()) throw ContentError(full + ": cannot be read");
  return ss.str();
}


void Content::LoadBuildList() {
  if (build_loaded_) return;
  const std::string file = folder() + "/build.json";
  Document doc = ParseContent(file, ReadFile("build.json"));
  if (!doc.is_object()) Fail(file, "", "expected an object {\"scenes\": [...]}, got " + Kind(doc));
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "scenes") Fail(file, "/" + it.key(), "unknown key of the build list (it has only \"scenes\")");
  auto it = doc.find("scenes");
  if (it == doc.end() || !it->is_array()) Fail(file, "/scenes", "expected an array of scene files");
  // Filled aside and moved in at the end: a bad entry throws while build_loaded_ is still false,
  // and the next call reads the file again.
  std::vector<std::string> scenes;
  for (size_t i = 0; i < it->size(); ++i) {
    const Document& e = (*it)[i];
    if (!e.is_string()) Fail(file, "/scenes/" + std::to_string(i), "expected a scene file name, got " + Kind(e));
    scenes.push_back(e.get<std::string>());
  }
  scenes_ = std::move(scenes);
  // Names are each file's own "name", read only when asked: starting a world reads only the
  // scenes it loads.
  names_.assign(scenes_.size(), std::nullopt);
  build_loaded_ = true;
}

int Content::sceneCount() {
  LoadBuildList();
  return static_cast<int>(scenes_.size());
}

const std::string& Content::ScenePath(int buildIndex) {
  LoadBuildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size()))
    throw ContentError(folder() + "/build.json: no scene with build index " + std::to_string(buildIndex) + " (" +
                       std::to_string(scenes_.size()) + " scenes)");
  return scenes_[static_cast<size_t>(buildIndex)];
}

std::string Content::SceneName(int buildIndex) {
  const std::string& rel = ScenePath(buildIndex);
  std::optional<std::string>& name = names_[static_cast<size_t>(buildIndex)];
  if (!name) {
    const Document sd = ParseContent(folder() + "/" + rel, ReadFile(rel));
    // Reached only after a successful parse, so a broken file leaves the name unread and the next
    // call tries again.
    name = rel;
    if (sd.is_object())
      if (auto n = sd.find("name"); n != sd.end() && n->is_string()) name = n->get<std::string>();
  }
  return *name;
}

// When two scenes share a name the lowest index wins. A broken scene file before the match throws
// instead of being skipped.
int Content::BuildIndexOf(const std::string& name) {
  const int count = sceneCount();
  for (int i = 0; i < count; ++i)
    if (SceneName(i) == name) return i;
  return -1;
}

std::unique_ptr<LoadedScene> Content::LoadScene(int buildIndex) { return LoadSceneFile(ScenePath(buildIndex)); }

std::unique_ptr<LoadedScene> Content::LoadSceneFile(const std::string& rel) {
  const std::string file = folder() + "/" + rel;
  // This pointer keeps the document alive through ReadScene, whose queue points into it.
  const std::shared_ptr<const Document> parsed = parsed_->Parse(rel, file, ReadFile(rel));
  const Document& doc = *parsed;
  auto scene = std::make_unique<LoadedScene>();
  scene->file = file;
  scene->name = rel;
  scene_detail::ReadScene(*this, file, doc, *scene);
  return scene;
}

Asset* Content::GetAsset(const std::string& name) {
  if (auto it = assets_.find(name); it != assets_.end()) return it->second.get();
  // Without '.' or '/' a name can only mean a file directly in the assets folder.
  if (!scene_detail::IsPlainName(name))
    throw ContentError("asset name \"" + name + "\" may hold only letters, digits, '_' and '-'");
  const std::string rel = "assets/" + name + ".json";
  const std::string file = folder() + "/" + rel;
  Document doc = ParseContent(file, ReadFile(rel));
  if (!doc.is_object()) Fail(file, "", "expected an asset object, got " + Kind(doc));
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "type" && it.key() != "fields") Fail(file, "/" + it.key(), "unknown key of an asset");
  auto tit = doc.find("type");
  if (tit == doc.end() || !tit->is_string()) Fail(file, "/type", "expected the asset's type name");
  const TypeInfo* info = TypeRegistry::Global().Find(tit->get<std::string>());
  if (!info || info->isComponent) Fail(file, "/type", "unknown asset type \"" + tit->get<std::string>() + "\"");
  std::unique_ptr<Object> made = info->create();
  if (!dynamic_cast<Asset*>(made.get())) Fail(file, "/type", "type \"" + info->name + "\" is not an asset");
  // Ownership moves only after the type test, so a failure above still frees the object.
  auto asset = std::unique_ptr<Asset>(static_cast<Asset*>(made.release()));
  asset->set_name(name);
  if (auto fit = doc.find("fields"); fit != doc.end()) {
    if (!fit->is_object()) Fail(file, "/fields", "expected an object of fields, got " + Kind(*fit));
    json::ReadContext ctx(json::ReadOptions{true});
    TypeInfo::Reader reader = info->reader;
    if (!reader || !reader(*asset, *fit, ctx)) Fail(file, "/fields" + ctx.error().path, ctx.error().message);
  }
  Asset* raw = asset.get();
  // Stored last: an asset whose fields fail is not kept, and asking again reads its file again.
  assets_.emplace(name, std::move(asset));
  return raw;
}

}  // namespace rd
