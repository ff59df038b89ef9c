#include "platform/scene/content.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/core/layers.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/json/json.h"

namespace rd {
namespace {

using json::Document;

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& what) {
  throw ContentError(file + ": at " + (path.empty() ? std::string("/") : path) + ": " + what);
}

std::string Kind(const Document& d) {
  if (d.is_null()) return "null";
  if (d.is_boolean()) return "a boolean";
  if (d.is_number()) return "a number";
  if (d.is_string()) return "a string";
  if (d.is_array()) return "an array";
  return "an object";
}

// Reads one file's objects in two passes: first every object and component is made (so ids
// resolve in any order), then every field is read.
class SceneReader : public json::ReadContext::Resolver {
 public:
  SceneReader(Content& content, std::string file) : content_(content), file_(std::move(file)) {}

  Object* ResolveObject(std::string_view id) override {
    if (id.rfind("asset:", 0) == 0) {
      std::string name(id.substr(6));
      try {
        return content_.GetAsset(name);
      } catch (const ContentError& e) {
        nested_error_ = e.what();
        return nullptr;
      }
    }
    auto it = ids_.find(std::string(id));
    return it == ids_.end() ? nullptr : it->second;
  }

  std::unique_ptr<SceneObject> MakeObject(const Document& d, const std::string& path) {
    if (!d.is_object()) Fail(file_, path, "expected an object description, got " + Kind(d));
    static const char* kKeys[] = {"id", "name", "layer", "active", "position", "rotation", "scale", "components",
                                  "children"};
    for (auto it = d.begin(); it != d.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) Fail(file_, path + "/" + it.key(), "unknown key of an object");
    }
    auto o = std::make_unique<SceneObject>(StringOr(d, "name", path, "Object"));
    if (auto it = d.find("id"); it != d.end()) Register(StringAt(*it, path + "/id"), o.get(), path + "/id");
    if (auto it = d.find("layer"); it != d.end()) {
      std::string lpath = path + "/layer";
      if (it->is_number_integer()) {
        int l = it->get<int>();
        if (l < 0 || l >= LayerTable::kCount) Fail(file_, lpath, "expected a layer number 0..31");
        o->set_layer(l);
      } else if (it->is_string()) {
        auto l = LayerTable::Default().Find(it->get<std::string>());
        if (!l) Fail(file_, lpath, "unknown layer \"" + it->get<std::string>() + "\"");
        o->set_layer(*l);
      } else {
        Fail(file_, lpath, "expected a layer name or number, got " + Kind(*it));
      }
    }
    if (auto it = d.find("active"); it != d.end()) {
      if (!it->is_boolean()) Fail(file_, path + "/active", "expected true or false, got " + Kind(*it));
      o->SetActive(it->get<bool>());
    }
    Transform& t = o->transform();
    t.localPosition = Vec3At(d, "position", path, Vec3(0));
    t.localRotation = FromEuler(Vec3At(d, "rotation", path, Vec3(0)));
    t.localScale = Vec3At(d, "scale", path, Vec3(1));

    if (auto it = d.find("components"); it != d.end()) {
      std::string cpath = path + "/components";
      if (!it->is_array()) Fail(file_, cpath, "expected an array of components, got " + Kind(*it));
      for (size_t i = 0; i < it->size(); ++i) MakeComponent((*it)[i], *o, cpath + "/" + std::to_string(i));
    }
    if (auto it = d.find("children"); it != d.end()) {
      std::string cpath = path + "/children";
      if (!it->is_array()) Fail(file_, cpath, "expected an array of objects, got " + Kind(*it));
      for (size_t i = 0; i < it->size(); ++i) o->AddChild(MakeObject((*it)[i], cpath + "/" + std::to_string(i)));
    }
    return o;
  }

  // Second pass.
  void ReadFields() {
    for (const Pending& p : pending_) {
      if (!p.fields) continue;
      json::ReadContext ctx(json::ReadOptions{true});
      ctx.resolver = this;
      nested_error_.clear();
      TypeInfo::Reader reader = p.type->reader;
      if (!reader) Fail(file_, p.path, "type " + p.type->name + " cannot be read from a scene");
      if (!reader(*p.target, *p.fields, ctx)) {
        const json::Result& r = ctx.error();
        std::string msg = r.message;
        if (!nested_error_.empty()) msg += " (" + nested_error_ + ")";
        Fail(file_, p.path + "/fields" + r.path, msg);
      }
    }
  }

  Content& content_;
  std::string file_;

 private:
  struct Pending {
    Object* target;
    const TypeInfo* type;
    const Document* fields;
    std::string path;
  };

  void Register(const std::string& id, Object* o, const std::string& path) {
    if (id.empty()) Fail(file_, path, "an id must not be empty");
    if (id.rfind("asset:", 0) == 0) Fail(file_, path, "ids starting with \"asset:\" are reserved");
    if (!ids_.emplace(id, o).second) Fail(file_, path, "duplicate id \"" + id + "\"");
  }

  void MakeComponent(const Document& d, SceneObject& owner, const std::string& path) {
    if (!d.is_object()) Fail(file_, path, "expected a component description, got " + Kind(d));
    for (auto it = d.begin(); it != d.end(); ++it)
      if (it.key() != "type" && it.key() != "id" && it.key() != "enabled" && it.key() != "fields")
        Fail(file_, path + "/" + it.key(), "unknown key of a component");
    auto tit = d.find("type");
    if (tit == d.end()) Fail(file_, path, "a component needs a \"type\"");
    std::string type = StringAt(*tit, path + "/type");
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info || !info->isComponent) Fail(file_, path + "/type", "unknown component type \"" + type + "\"");
    std::unique_ptr<Object> made = info->create();
    auto* c = static_cast<Component*>(made.release());
    if (auto it = d.find("enabled"); it != d.end()) {
      if (!it->is_boolean()) Fail(file_, path + "/enabled", "expected true or false, got " + Kind(*it));
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->set_enabled(it->get<bool>());
    }
    owner.AttachComponent(std::unique_ptr<Component>(c));
    if (auto it = d.find("id"); it != d.end()) Register(StringAt(*it, path + "/id"), c, path + "/id");
    const Document* fields = nullptr;
    if (auto it = d.find("fields"); it != d.end()) {
      if (!it->is_object()) Fail(file_, path + "/fields", "expected an object of fields, got " + Kind(*it));
      fields = &*it;
    }
    pending_.push_back(Pending{c, info, fields, path});
  }

  std::string StringAt(const Document& d, const std::string& path) {
    if (!d.is_string()) Fail(file_, path, "expected a string, got " + Kind(d));
    return d.get<std::string>();
  }
  std::string StringOr(const Document& d, const char* key, const std::string& path, const char* def) {
    auto it = d.find(key);
    return it == d.end() ? def : StringAt(*it, path + "/" + key);
  }
  Vec3 Vec3At(const Document& d, const char* key, const std::string& path, Vec3 def) {
    auto it = d.find(key);
    if (it == d.end()) return def;
    std::string p = path + "/" + key;
    if (!it->is_array() || it->size() != 3) Fail(file_, p, "expected an array of 3 numbers, got " + Kind(*it));
    Vec3 v;
    for (int i = 0; i < 3; ++i) {
      const Document& e = (*it)[static_cast<size_t>(i)];
      if (!e.is_number()) Fail(file_, p + "/" + std::to_string(i), "expected a number, got " + Kind(e));
      v[i] = e.get<float>();
    }
    return v;
  }

  std::unordered_map<std::string, Object*> ids_;
  std::vector<Pending> pending_;
  std::string nested_error_;
};

}  // namespace

Content::Content(World& world) : world_(world) {}
Content::~Content() = default;

const std::string& Content::folder() {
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

void Content::SetFolder(std::string folder) {
  folder_ = std::move(folder);
  build_loaded_ = false;
}

std::string Content::ReadFile(const std::string& rel) {
  std::string full = folder() + "/" + rel;
  std::ifstream in(full, std::ios::binary);
  if (!in) throw ContentError(full + ": cannot be read (missing file?)");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {
Document ParseFile(const std::string& full, const std::string& text) {
  Document doc;
  json::ParseOptions options;
  options.source = full;
  if (json::Result r = json::Parse(text, doc, options); !r) Fail(full, r.path, r.message);
  return doc;
}
}  // namespace

void Content::LoadBuildList() {
  if (build_loaded_) return;
  const std::string file = folder() + "/build.json";
  Document doc = ParseFile(file, ReadFile("build.json"));
  if (!doc.is_object()) Fail(file, "", "expected an object with \"scenes\"");
  auto it = doc.find("scenes");
  if (it == doc.end() || !it->is_array()) Fail(file, "/scenes", "expected an array of scene files");
  std::vector<std::string> scenes, names;
  for (size_t i = 0; i < it->size(); ++i) {
    const Document& e = (*it)[i];
    if (!e.is_string()) Fail(file, "/scenes/" + std::to_string(i), "expected a scene file name, got " + Kind(e));
    scenes.push_back(e.get<std::string>());
    // The name is the file's own "name", read now so scenes can be found by name.
    std::string sceneFile = folder() + "/" + scenes.back();
    Document sd = ParseFile(sceneFile, ReadFile(scenes.back()));
    std::string name = scenes.back();
    if (sd.is_object())
      if (auto n = sd.find("name"); n != sd.end() && n->is_string()) name = n->get<std::string>();
    names.push_back(name);
  }
  scenes_ = std::move(scenes);
  names_ = std::move(names);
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
  ScenePath(buildIndex);
  return names_[static_cast<size_t>(buildIndex)];
}

int Content::BuildIndexOf(const std::string& name) {
  LoadBuildList();
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<LoadedScene> Content::LoadScene(int buildIndex) { return LoadSceneFile(ScenePath(buildIndex)); }

std::unique_ptr<LoadedScene> Content::LoadSceneFile(const std::string& rel) {
  const std::string file = folder() + "/" + rel;
  Document doc = ParseFile(file, ReadFile(rel));
  if (!doc.is_object()) Fail(file, "", "expected a scene object, got " + Kind(doc));
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "name" && it.key() != "objects" && it.key() != "templates")
      Fail(file, "/" + it.key(), "unknown key of a scene");
  auto scene = std::make_unique<LoadedScene>();
  scene->file = file;
  scene->name = rel;
  if (auto it = doc.find("name"); it != doc.end()) {
    if (!it->is_string()) Fail(file, "/name", "expected a string, got " + Kind(*it));
    scene->name = it->get<std::string>();
  }
  SceneReader reader(*this, file);
  for (const char* section : {"objects", "templates"}) {
    auto it = doc.find(section);
    if (it == doc.end()) continue;
    std::string path = std::string("/") + section;
    if (!it->is_array()) Fail(file, path, "expected an array of objects, got " + Kind(*it));
    auto& out = std::string(section) == "objects" ? scene->roots : scene->templates;
    for (size_t i = 0; i < it->size(); ++i) out.push_back(reader.MakeObject((*it)[i], path + "/" + std::to_string(i)));
  }
  reader.ReadFields();
  return scene;
}

Asset* Content::GetAsset(const std::string& name) {
  if (auto it = assets_.find(name); it != assets_.end()) return it->second.get();
  for (char ch : name)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-'))
      throw ContentError("asset name \"" + name + "\" may hold only letters, digits, '_' and '-'");
  const std::string rel = "assets/" + name + ".json";
  const std::string file = folder() + "/" + rel;
  Document doc = ParseFile(file, ReadFile(rel));
  if (!doc.is_object()) Fail(file, "", "expected an asset object, got " + Kind(doc));
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "type" && it.key() != "fields") Fail(file, "/" + it.key(), "unknown key of an asset");
  auto tit = doc.find("type");
  if (tit == doc.end() || !tit->is_string()) Fail(file, "/type", "expected the asset's type name");
  const TypeInfo* info = TypeRegistry::Global().Find(tit->get<std::string>());
  if (!info || info->isComponent) Fail(file, "/type", "unknown asset type \"" + tit->get<std::string>() + "\"");
  std::unique_ptr<Object> made = info->create();
  auto asset = std::unique_ptr<Asset>(dynamic_cast<Asset*>(made.release()));
  if (!asset) Fail(file, "/type", "type \"" + info->name + "\" is not an asset");
  asset->set_name(name);
  if (auto fit = doc.find("fields"); fit != doc.end()) {
    if (!fit->is_object()) Fail(file, "/fields", "expected an object of fields, got " + Kind(*fit));
    json::ReadContext ctx(json::ReadOptions{true});
    TypeInfo::Reader reader = info->reader;
    if (!reader || !reader(*asset, *fit, ctx)) Fail(file, "/fields" + ctx.error().path, ctx.error().message);
  }
  Asset* raw = asset.get();
  assets_.emplace(name, std::move(asset));
  return raw;
}

}  // namespace rd
