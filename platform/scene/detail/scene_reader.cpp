/*
 * Turns a parsed scene document into detached objects in a LoadedScene, or throws a ContentError
 * naming the file and JSON path. The first pass makes objects, components and template instances,
 * registers their ids in one Scope per copy of a file, and queues the "fields" objects. The second
 * pass reads that queue, when the ids of a scope are all known. Queue entries are raw pointers
 * into documents, objects and scopes, so these must outlive the second pass. A template reference
 * met there builds more objects and lengthens the queue while it is being read.
 */
#include "platform/scene/detail/scene_reader.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/json/parse.h"

namespace rd::scene_detail {

using json::Document;

// An empty path means the document's root and is shown as "/", so a fault there still reads as a
// place.
void Fail(const std::string& file, const std::string& path, const std::string& what) {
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

// Names that pass are put into file paths, so '/' and '.' are refused along with the empty name.
// The cast is needed because isalnum is undefined for negative char values.
bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char ch : name)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-')) return false;
  return true;
}

// The one place where a parser result becomes a ContentError, with the parser's own path and
// message kept.
Document ParseContent(const std::string& file, const std::string& text) {
  Document doc;
  json::ParseOptions options;
  options.source = file;
  if (json::Result r = json::Parse(text, doc, options); !r) Fail(file, r.path, r.message);
  return doc;
}

// The path finds the entry but the text decides whether it still holds, so a file edited between
// loads is parsed again. A replaced document lives on for whoever still holds its pointer.
std::shared_ptr<const Document> ParsedFiles::Parse(const std::string& relative, const std::string& file,
                                                   std::string text) {
  if (auto it = kept_.find(relative); it != kept_.end() && it->second.text == text) return it->second.doc;
  auto doc = std::make_shared<const Document>(ParseContent(file, text));
  // Stored after the parse, so text that does not parse leaves the earlier entry as it was.
  kept_[relative] = Kept{std::move(text), doc};
  return doc;
}

namespace {

// Objects below objects, counted across instances: the world walks hierarchies recursively,
// so a hierarchy deeper than this is refused rather than left to overflow the stack later.
constexpr int kMaxObjectDepth = 128;
// Template files instantiated inside one another (cycles are caught separately).
constexpr std::size_t kMaxInstanceChain = 32;

constexpr const char* kAssetPrefix = "asset:";
constexpr const char* kTemplatePrefix = "template:";

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The caller must already know that `d` is an object. `fail` is expected to throw, so the first
// unknown key ends the check. N is deduced from the array, so a key list needs no count of its
// own.
template <std::size_t N>
void CheckKeys(const Document& d, const char* const (&known)[N], const char* what,
               const std::function<void(const std::string&, const std::string&)>& fail, const std::string& path) {
  for (auto it = d.begin(); it != d.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) fail(path + "/" + it.key(), std::string("unknown key of ") + what);
  }
}

class SceneReader;

// The ids of one file, or of one instance of a template file.
struct Scope final : json::ReadContext::Resolver {
  Scope(SceneReader& r, std::string f, std::string p, std::vector<std::string> c)
      : reader(r), file(std::move(f)), prefix(std::move(p)), chain(std::move(c)) {}

  // Needed because "asset:" and "template:" references are not in `ids`; ResolveObject passes them
  // on to the reader.
  SceneReader& reader;
  std::string file;                // where these ids were written
  std::string prefix;              // how this copy was reached, for messages; "" for the scene
  std::vector<std::string> chain;  // template names instantiated one inside the other down to here
  // Objects and components, not owned. Two instances of one template have a map each, so the id
  // "hips" in both does not clash.
  std::unordered_map<std::string, Object*> ids;

  Object* ResolveObject(std::string_view id) override;

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    scene_detail::Fail(prefix + file, path, what);
  }
  // The returned function holds `this`, so it may not outlive the scope.
  std::function<void(const std::string&, const std::string&)> Failer() const {
    return [this](const std::string& p, const std::string& w) { Fail(p, w); };
  }
};

// Reads one scene in two passes: first every object and component is made (so ids resolve in
// any order), then every field is read.
class SceneReader {
 public:
  // The scene's own scope has an empty chain: no template has been entered yet.
  SceneReader(Content& content, LoadedScene& out, const std::string& file) : content_(content), out_(out) {
    scene_ = &NewScope(file, "", {});
  }

  Scope& scene() { return *scene_; }

  // Builds one object and, through AddChildren, everything below it. `depth` is 1 for an object
  // without a parent and grows by one per child level, so level 128 is accepted and 129 refused.
  // Fields are only queued here, not read.
  std::unique_ptr<SceneObject> MakeObject(const Document& d, const std::string& path, Scope& scope, int depth) {
    if (depth > kMaxObjectDepth)
      scope.Fail(path, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (!d.is_object()) scope.Fail(path, "expected an object description, got " + Kind(d));
    // Tested before the key check, because an instance allows other keys than a plain object:
    // "overrides" is valid there and "components" is not.
    if (d.contains("instance")) return MakeInstance(d, path, scope, depth);
    static const char* const kKeys[] = {"id", "name", "layer", "active", "position", "rotation", "scale",
                                        "components", "children"};
    CheckKeys(d, kKeys, "an object", scope.Failer(), path);
    CountItem(path, scope);
    auto o = std::make_unique<SceneObject>("Object");
    ApplyObjectKeys(d, path, scope, *o);
    if (auto it = d.find("components"); it != d.end()) {
      const std::string cpath = path + "/components";
      if (!it->is_array()) scope.Fail(cpath, "expected an array of components, got " + Kind(*it));
      for (std::size_t i = 0; i < it->size(); ++i) MakeComponent((*it)[i], *o, cpath + "/" + std::to_string(i), scope);
    }
    AddChildren(d, path, scope, depth, *o);
    return o;
  }

  void ReadFields() {
    // By index: a "template:NAME" reference builds that file's objects, which queue more fields.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      // A copy, not a reference: reading a field can reach TemplateRoot, which appends to pending_
      // and may move its elements. reading_ points at this copy and stays valid meanwhile.
      const Pending p = pending_[i];
      if (!p.fields) continue;
      if (!p.type->reader) p.scope->Fail(p.path, "type " + p.type->name + " cannot be read from a scene");
      json::ReadContext ctx(json::ReadOptions{true});
      // Ids resolve in the scope of the file that wrote these fields, which for an override is the
      // file holding the instance, not the template.
      ctx.resolver = p.scope;
      reading_ = &p;
      reading_ctx_ = &ctx;
      // Cleared for each entry, so an asset failure met in one entry is not reported for another.
      nested_error_.clear();
      const bool ok = p.type->reader(*p.target, *p.fields, ctx);
      reading_ = nullptr;
      reading_ctx_ = nullptr;
      if (!ok) {
        // An asset that does not load says why itself, with its own file and path.
        const std::string msg = nested_error_.empty() ? ctx.error().message + ObjectPath(*p.target, *p.type) : nested_error_;
        p.scope->Fail(p.path + ctx.error().path, msg);
      }
    }
  }

  // The exception is kept as text and turned into a null result, since the caller is a field
  // reader that works with results. ReadFields then prefers this text to the reader's own message.
  Object* Asset(std::string_view name) {
    try {
      return content_.GetAsset(std::string(name));
    } catch (const ContentError& e) {
      nested_error_ = e.what();
      return nullptr;
    }
  }

  // The root of template file NAME, built once per scene load, kept with the scene's templates.
  Object* TemplateRoot(Scope& from, const std::string& name) {
    // Looking here first also ends circles. If a field in A names "template:B" and one in B names
    // "template:A", A is stored before its queued fields are read, so B's reference finds it.
    if (auto it = template_roots_.find(name); it != template_roots_.end()) return it->second;
    // Taken before building, while reading_ still tells which field asked. The place goes into the
    // messages of everything found wrong inside the template.
    const std::string at = reading_ ? reading_->path + reading_ctx_->Path() : std::string();
    if (!IsPlainName(name))
      from.Fail(at, "template name \"" + name + "\" may hold only letters, digits, '_' and '-'");
    Scope& inner = NewScope(TemplateFile(name), from.prefix + from.file + ": at " + at + ": in template \"" + name + "\": ",
                            {name});
    // Depth starts at 1 again because this root stands alone among the templates, unlike an
    // instance, which takes the depth of its place in the hierarchy.
    std::unique_ptr<SceneObject> root = BuildTemplateFile(name, from, at, inner, 1);
    SceneObject* raw = root.get();
    out_.templates.push_back(std::move(root));
    template_roots_.emplace(name, raw);
    return raw;
  }

 private:
  // " (in Level/Enemy 2, a Health)": which object a field fault belongs to, as a designer
  // finds it in the hierarchy; the JSON path alone counts through arrays.
  static std::string ObjectPath(const Object& target, const TypeInfo& type) {
    // Only a component has an owning object to name; for other targets the message keeps just the
    // JSON path.
    const auto* c = dynamic_cast<const Component*>(&target);
    if (!c) return "";
    std::string path;
    // Walks from the owner up to the root, putting each name in front: "Enemy 2" first, then
    // "Level/Enemy 2".
    for (const SceneObject* o = &c->object(); o; o = o->parent()) path = o->name() + (path.empty() ? "" : "/") + path;
    return " (in " + path + ", a " + type.name + ")";
  }

  // Called before each object, component or override is made.
  void CountItem(const std::string& path, Scope& scope) {
    // Counts before making, so the 100,000th item passes and the next one throws. A template of
    // one object with two components costs 3 per instance, so ten instances cost 30, plus one for
    // each override.
    if (++items_ <= Content::kMaxSceneItems) return;
    scope.Fail(path, "the scene expands to more than " + std::to_string(Content::kMaxSceneItems) +
                         " objects, components and overrides (instances repeat their template's)");
  }

  struct Pending {
    Object* target;
    const TypeInfo* type;
    const Document* fields;  // null: nothing to read
    Scope* scope;            // where the fields' ids resolve
    std::string path;        // of the "fields" object
  };

  // Scopes sit behind pointers and are kept as long as the reader, because queue entries and
  // resolvers hold their addresses while more scopes are added.
  Scope& NewScope(std::string file, std::string prefix, std::vector<std::string> chain) {
    scopes_.push_back(std::make_unique<Scope>(*this, std::move(file), std::move(prefix), std::move(chain)));
    return *scopes_.back();
  }

  std::string TemplateFile(const std::string& name) { return content_.folder() + "/templates/" + name + ".json"; }

  // name, layer, active, position, rotation, scale: each only when present.
  void ApplyObjectKeys(const Document& d, const std::string& path, Scope& scope, SceneObject& o) {
    if (auto it = d.find("name"); it != d.end()) o.set_name(StringAt(*it, path + "/name", scope));
    // For an instance, `scope` is the outer file's, so its root can have one id inside the
    // template and another in the file that placed it.
    if (auto it = d.find("id"); it != d.end()) Register(StringAt(*it, path + "/id", scope), &o, path + "/id", scope);
    if (auto it = d.find("layer"); it != d.end()) {
      const std::string lpath = path + "/layer";
      if (it->is_number_integer()) {
        // get<int64_t> of a number above INT64_MAX wraps negative, which the range test refuses.
        const auto l = it->get<std::int64_t>();
        if (l < 0 || l >= LayerTable::kCount || (it->is_number_unsigned() && it->get<std::uint64_t>() >= 32u))
          scope.Fail(lpath, "expected a layer number 0..31, got " + it->dump());
        o.set_layer(static_cast<int>(l));
      } else if (it->is_string()) {
        // Names are looked up in the default layer table while the scene is read, so a custom
        // layer name must be in it by then.
        auto l = LayerTable::Default().Find(it->get<std::string>());
        if (!l) scope.Fail(lpath, "unknown layer \"" + it->get<std::string>() + "\"");
        o.set_layer(*l);
      } else {
        scope.Fail(lpath, "expected a layer name or number, got " + Kind(*it));
      }
    }
    if (auto it = d.find("active"); it != d.end()) {
      if (!it->is_boolean()) scope.Fail(path + "/active", "expected true or false, got " + Kind(*it));
      o.SetActive(it->get<bool>());
    }
    // Keys that are absent leave the transform alone. This is what lets an instance keep its
    // template root's position while replacing, say, only the scale.
    Transform& t = o.transform();
    if (d.contains("position")) t.SetLocalPosition(Vec3At(d, "position", path, scope));
    if (d.contains("rotation")) t.SetLocalRotation(FromEuler(Vec3At(d, "rotation", path, scope)));
    if (d.contains("scale")) t.SetLocalScale(Vec3At(d, "scale", path, scope));
  }

  // Used for plain objects and for instances, where the new children come after those of the
  // template.
  void AddChildren(const Document& d, const std::string& path, Scope& scope, int depth, SceneObject& o) {
    auto it = d.find("children");
    if (it == d.end()) return;
    const std::string cpath = path + "/children";
    if (!it->is_array()) scope.Fail(cpath, "expected an array of objects, got " + Kind(*it));
    for (std::size_t i = 0; i < it->size(); ++i)
      o.AddChild(MakeObject((*it)[i], cpath + "/" + std::to_string(i), scope, depth + 1));
  }

  // Builds a fresh copy of the template, then lays the instance's own keys, overrides and children
  // over it, in that order. It does not count itself: the template's root is counted when
  // MakeObject makes it.
  std::unique_ptr<SceneObject> MakeInstance(const Document& d, const std::string& path, Scope& scope, int depth) {
    static const char* const kKeys[] = {"instance", "id", "name", "layer", "active", "position", "rotation", "scale",
                                        "overrides", "children"};
    CheckKeys(d, kKeys, "an instance", scope.Failer(), path);
    const std::string ipath = path + "/instance";
    const std::string name = StringAt(d["instance"], ipath, scope);
    if (!IsPlainName(name)) scope.Fail(ipath, "template name \"" + name + "\" may hold only letters, digits, '_' and '-'");
    // The chain holds the templates entered on the way here, not all those used, so two sibling
    // instances of one template are fine. If A holds B and B holds A, the chain is A, B and the
    // message shows "A -> B -> A".
    std::vector<std::string> chain = scope.chain;
    for (const std::string& c : chain) {
      if (c != name) continue;
      std::string loop;
      for (const std::string& n : chain) loop += n + " -> ";
      scope.Fail(ipath, "template \"" + name + "\" contains an instance of itself (" + loop + name + ")");
    }
    // The depth limit does not cover this case: a template whose root is itself an instance
    // recurses at the same depth. A chain of 32 files is allowed and the 33rd is refused.
    if (chain.size() >= kMaxInstanceChain)
      scope.Fail(ipath, "instances nested deeper than " + std::to_string(kMaxInstanceChain) + " template files");
    chain.push_back(name);
    Scope& inner = NewScope(TemplateFile(name), scope.prefix + scope.file + ": at " + path + ": in instance of \"" + name + "\": ",
                            std::move(chain));
    // The ids inside go to `inner`, while a template that cannot be read is reported at this
    // "instance" key in `scope`.
    std::unique_ptr<SceneObject> root = BuildTemplateFile(name, scope, ipath, inner, depth);
    ApplyObjectKeys(d, path, scope, *root);
    if (auto it = d.find("overrides"); it != d.end()) {
      const std::string opath = path + "/overrides";
      if (!it->is_array()) scope.Fail(opath, "expected an array of overrides, got " + Kind(*it));
      for (std::size_t i = 0; i < it->size(); ++i)
        Override((*it)[i], opath + "/" + std::to_string(i), scope, name, *root);
    }
    // Added after the overrides, so an override path finds only objects that came from the
    // template.
    AddChildren(d, path, scope, depth, *root);
    return root;
  }

  // {"path": "Body/Hips", "type": "Rigidbody", "fields": {...}}: read after the template's own
  // fields, so it wins; its references resolve in the file that wrote it.
  void Override(const Document& d, const std::string& path, Scope& scope, const std::string& name, SceneObject& root) {
    if (!d.is_object()) scope.Fail(path, "expected an override {\"path\", \"type\", \"fields\"}, got " + Kind(d));
    static const char* const kKeys[] = {"path", "type", "fields"};
    CheckKeys(d, kKeys, "an override", scope.Failer(), path);
    CountItem(path, scope);
    // Without a "path", or with an empty one, the override is for the root itself. The path starts
    // below the root, so renaming the instance does not affect it.
    SceneObject* target = &root;
    if (auto it = d.find("path"); it != d.end()) {
      const std::string objectPath = StringAt(*it, path + "/path", scope);
      std::size_t start = 0;
      // Goes down one name per turn. For "Body/Hips", start 0 and end 4 give "Body", then start 5
      // and end 9 give "Hips", and start 10 ends the loop. Among children with equal names the
      // first is taken.
      while (start < objectPath.size()) {
        std::size_t end = objectPath.find('/', start);
        if (end == std::string::npos) end = objectPath.size();
        const std::string child = objectPath.substr(start, end - start);
        SceneObject* found = nullptr;
        for (const auto& c : target->children())
          if (c->name() == child) {
            found = c.get();
            break;
          }
        if (!found)
          scope.Fail(path + "/path", "no object \"" + objectPath + "\" in template \"" + name + "\" (no child \"" +
                                         child + "\" under \"" + target->name() + "\")");
        target = found;
        start = end + 1;
      }
    }
    auto tit = d.find("type");
    if (tit == d.end()) scope.Fail(path, "an override needs a \"type\"");
    const std::string type = StringAt(*tit, path + "/type", scope);
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info || !info->isComponent) scope.Fail(path + "/type", "unknown component type \"" + type + "\"");
    Component* component = nullptr;
    // The first component whose registered type is exactly this one is used; a second of the same
    // type on the object cannot be reached.
    for (const auto& c : target->components())
      if (c->type() == info) {
        component = c.get();
        break;
      }
    if (!component) scope.Fail(path + "/type", "object \"" + target->name() + "\" has no " + type + " to override");
    auto fit = d.find("fields");
    if (fit == d.end()) return;
    if (!fit->is_object()) scope.Fail(path + "/fields", "expected an object of fields, got " + Kind(*fit));
    // The template's components were queued while it was built, so this entry comes later and its
    // values replace theirs. With nested templates, the outer file's override is queued after the
    // inner one's and wins.
    pending_.push_back(Pending{component, info, &*fit, &scope, path + "/fields"});
  }

  // Loads template file NAME (once per scene load) and builds its object and its own templates
  // with ids in `inner`. A file that cannot be read is reported where `outer` named it.
  std::unique_ptr<SceneObject> BuildTemplateFile(const std::string& name, Scope& outer, const std::string& at,
                                                 Scope& inner, int depth) {
    // Once this returns, "object" exists and "templates" is an array if present, so neither is
    // checked again below.
    const Document& doc = TemplateDocument(name, outer, at, inner);
    std::unique_ptr<SceneObject> root = MakeObject(doc["object"], "/object", inner, depth);
    if (auto it = doc.find("templates"); it != doc.end())
      for (std::size_t i = 0; i < it->size(); ++i)
        out_.templates.push_back(MakeObject((*it)[i], "/templates/" + std::to_string(i), inner, 1));
    return root;
  }

  const Document& TemplateDocument(const std::string& name, Scope& outer, const std::string& at, Scope& inner) {
    // A file is read and checked once per load, so later instances skip both and all copies come
    // from the same text.
    if (auto it = docs_.find(name); it != docs_.end()) return *it->second;
    const std::string rel = "templates/" + name + ".json";
    std::string text;
    try {
      text = content_.ReadFile(rel);
    } catch (const ContentError& e) {
      // A file that cannot be read is the fault of whoever named it, so the message gives the
      // outer place.
      outer.Fail(at, "no template \"" + name + "\": " + e.what());
    }
    std::shared_ptr<const Document> parsed;
    try {
      parsed = content_.parsedFiles().Parse(rel, inner.file, std::move(text));
    } catch (const ContentError& e) {
      // The parser's message already names the template file and path; only the way it was reached
      // is put in front.
      throw ContentError(inner.prefix + e.what());
    }
    const Document& doc = *parsed;
    if (!doc.is_object()) inner.Fail("", "expected a template {\"object\": OBJECT, \"templates\": [...]}, got " + Kind(doc));
    static const char* const kKeys[] = {"object", "templates"};
    CheckKeys(doc, kKeys, "a template file", inner.Failer(), "");
    if (!doc.contains("object")) inner.Fail("", "a template file needs an \"object\"");
    if (auto it = doc.find("templates"); it != doc.end() && !it->is_array())
      inner.Fail("/templates", "expected an array of objects, got " + Kind(*it));
    // The stored pointer keeps the document alive for the queued fields that point into it, even
    // if the shared cache replaces its entry. Map nodes do not move, so the returned reference
    // stays good while more files are added.
    return *docs_.emplace(name, std::move(parsed)).first->second;
  }

  void Register(const std::string& id, Object* o, const std::string& path, Scope& scope) {
    if (id.empty()) scope.Fail(path, "an id must not be empty");
    // ResolveObject tests these prefixes before it looks in the map, so an object with such an id
    // could never be found.
    if (StartsWith(id, kAssetPrefix) || StartsWith(id, kTemplatePrefix))
      scope.Fail(path, "ids starting with \"asset:\" or \"template:\" are reserved");
    // emplace does not overwrite, so a repeated id is caught here instead of redirecting earlier
    // references.
    if (!scope.ids.emplace(id, o).second) scope.Fail(path, "duplicate id \"" + id + "\"");
  }

  void MakeComponent(const Document& d, SceneObject& owner, const std::string& path, Scope& scope) {
    if (!d.is_object()) scope.Fail(path, "expected a component description, got " + Kind(d));
    static const char* const kKeys[] = {"type", "id", "enabled", "fields"};
    CheckKeys(d, kKeys, "a component", scope.Failer(), path);
    auto tit = d.find("type");
    if (tit == d.end()) scope.Fail(path, "a component needs a \"type\"");
    const std::string type = StringAt(*tit, path + "/type", scope);
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info || !info->isComponent) scope.Fail(path + "/type", "unknown component type \"" + type + "\"");
    CountItem(path, scope);
    std::unique_ptr<Object> made = info->create();
    // The registry entry is marked as a component, which is what this cast relies on. `owned`
    // takes the pointer at once, so a throw below frees it.
    auto* c = static_cast<Component*>(made.release());
    std::unique_ptr<Component> owned(c);
    // Set before attaching, as a component is never seen enabled when its file says otherwise.
    if (auto it = d.find("enabled"); it != d.end()) {
      if (!it->is_boolean()) scope.Fail(path + "/enabled", "expected true or false, got " + Kind(*it));
      // On a component that is not a Behaviour the key is only checked to be a boolean.
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->set_enabled(it->get<bool>());
    }
    owner.AttachComponent(std::move(owned));
    if (auto it = d.find("id"); it != d.end()) Register(StringAt(*it, path + "/id", scope), c, path + "/id", scope);
    const Document* fields = nullptr;
    if (auto it = d.find("fields"); it != d.end()) {
      if (!it->is_object()) scope.Fail(path + "/fields", "expected an object of fields, got " + Kind(*it));
      fields = &*it;
    }
    // Queued even without "fields"; ReadFields skips the null. The component belongs to its object
    // by now, and moving the object's owning pointer around does not change its address.
    pending_.push_back(Pending{c, info, fields, &scope, path + "/fields"});
  }

  static std::string StringAt(const Document& d, const std::string& path, Scope& scope) {
    if (!d.is_string()) scope.Fail(path, "expected a string, got " + Kind(d));
    return d.get<std::string>();
  }

  // `key` must be present in `d`; callers test with contains first, as a const document cannot add
  // a missing key.
  static Vec3 Vec3At(const Document& d, const char* key, const std::string& path, Scope& scope) {
    const Document& a = d[key];
    const std::string p = path + "/" + key;
    if (!a.is_array() || a.size() != 3) scope.Fail(p, "expected an array of 3 numbers, got " + Kind(a));
    Vec3 v;
    for (int i = 0; i < 3; ++i) {
      const Document& e = a[static_cast<std::size_t>(i)];
      const std::string ep = p + "/" + std::to_string(i);
      if (!e.is_number()) scope.Fail(ep, "expected a number, got " + Kind(e));
      const double x = e.get<double>();
      // Written as a negated <= so that NaN, which fails every comparison, is refused along with
      // values too large for a float.
      if (!(std::fabs(x) <= FLT_MAX)) scope.Fail(ep, "expected a float, got " + e.dump() + ", out of range");
      v[i] = static_cast<float>(x);
    }
    return v;
  }

  Content& content_;
  LoadedScene& out_;
  Scope* scene_ = nullptr;
  std::deque<std::unique_ptr<Scope>> scopes_;
  std::vector<Pending> pending_;
  std::map<std::string, std::shared_ptr<const Document>> docs_;  // template files read during this load
  std::map<std::string, SceneObject*> template_roots_;  // "template:NAME" targets
  std::string nested_error_;
  std::size_t items_ = 0;  // objects, components and overrides made so far
  // The fields being read, so a "template:NAME" reference can say where it was met.
  const Pending* reading_ = nullptr;
  // Set together with reading_ and valid only during one reader call; its Path() adds the spot
  // inside the fields.
  const json::ReadContext* reading_ctx_ = nullptr;
};

Object* Scope::ResolveObject(std::string_view id) {
  // "asset:GameSettings" loses its first 6 characters and "GameSettings" is looked up. An id that
  // is not in the map gives null, and the field reader decides what that means.
  if (StartsWith(id, kAssetPrefix)) return reader.Asset(id.substr(std::string_view(kAssetPrefix).size()));
  if (StartsWith(id, kTemplatePrefix))
    return reader.TemplateRoot(*this, std::string(id.substr(std::string_view(kTemplatePrefix).size())));
  auto it = ids.find(std::string(id));
  return it == ids.end() ? nullptr : it->second;
}

}  // namespace

// `out` is filled step by step and is left half built when this throws, so the caller must discard
// it then. The name set by the caller stays when the file has none.
void ReadScene(Content& content, const std::string& file, const Document& doc, LoadedScene& out) {
  if (!doc.is_object()) Fail(file, "", "expected a scene object, got " + Kind(doc));
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "name" && it.key() != "objects" && it.key() != "templates")
      Fail(file, "/" + it.key(), "unknown key of a scene");
  if (auto it = doc.find("name"); it != doc.end()) {
    if (!it->is_string()) Fail(file, "/name", "expected a string, got " + Kind(*it));
    out.name = it->get<std::string>();
  }
  SceneReader reader(content, out, file);
  // Both sections share one scope, so objects may refer to the file's templates and templates to
  // its objects.
  for (const char* section : {"objects", "templates"}) {
    auto it = doc.find(section);
    if (it == doc.end()) continue;
    const std::string path = std::string("/") + section;
    if (!it->is_array()) Fail(file, path, "expected an array of objects, got " + Kind(*it));
    auto& into = std::string(section) == "objects" ? out.roots : out.templates;
    for (std::size_t i = 0; i < it->size(); ++i)
      into.push_back(reader.MakeObject((*it)[i], path + "/" + std::to_string(i), reader.scene(), 1));
  }
  // Runs after both sections, since an object may name an id written further down the file.
  reader.ReadFields();
}

}  // namespace rd::scene_detail
