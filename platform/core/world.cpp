#include "platform/core/world.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/core/guarded.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace rd {
namespace {
World* g_world = nullptr;
// Physics steps one frame may run; more means the step length is far too small for the
// frame, and the remainder is dropped rather than freezing the game.
constexpr int kMaxPhysicsStepsPerFrame = 2000;
}  // namespace

World::World() : scheduler_(clock_), scheduler_scope_(scheduler_), previous_world_(g_world) {
  g_world = this;
  for (auto& list : behaviours_) list.reserve(256);
  first_frame_pending_.reserve(64);
  // Loot that reaches the player is destroyed during play: room made now, not on that frame.
  destroy_objects_.reserve(64);
  destroying_objects_.reserve(64);
  destroy_components_.reserve(16);
  destroying_components_.reserve(16);
}

World::~World() {
  // Tear down like an unload: every object is deactivated and destroyed in order.
  for (auto& s : scenes_)
    for (auto& r : s->roots_) Destroy(r.get());
  FlushDestroyed();
  scenes_.clear();
  // Found no more from here on, so that a service torn down meets no dead ones; the order
  // list then destroys them, newest first.
  services_.clear();
  while (!service_order_.empty()) service_order_.pop_back();
  scheduler_.DestroyDetached();
  if (g_world == this) g_world = previous_world_;
}

World* World::Current() { return g_world; }

size_t World::NextServiceSlot() {
  static size_t next = 0;
  return next++;
}

Scene& World::CreateScene(std::string name, int buildIndex) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
  Scene& s = *scenes_.back();
  if (!active_scene_) active_scene_ = &s;
  return s;
}

void World::UnloadScene(Scene* s) {
  if (!s || s->unloading_) return;
  s->unloading_ = true;
  for (auto& r : s->roots_) Destroy(r.get());
}

SceneObject* World::AddRoot(std::unique_ptr<SceneObject> root, Scene* scene) {
  assert(root && !root->parent() && !root->inWorld());
  if (!scene) scene = active_scene_ ? active_scene_ : &CreateScene("Untitled");
  SceneObject* raw = root.get();
  scene->roots_.push_back(std::move(root));
  raw->SetWorldRecursive(this, scene);
  if (scene->unloading_) {
    // Never started: it goes with the scene, which so always finishes unloading.
    Destroy(raw);
    return raw;
  }
  if (raw->activeInHierarchy()) ActivateTree(*raw);
  return raw;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto o = std::make_unique<SceneObject>(std::move(name));
  if (parent) return parent->AddChild(std::move(o));
  return AddRoot(std::move(o));
}

namespace {
void CollectActive(SceneObject& o, std::vector<SceneObject*>& out) {
  if (!o.activeSelf()) return;
  out.push_back(&o);
  for (auto& c : o.children()) CollectActive(*c, out);
}

std::string TypeName(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : t.name();
  std::free(d);
  return out;
}

std::unique_ptr<SceneObject> CloneTree(const SceneObject& src, const std::string& path,
                                       std::unordered_map<Object*, Object*>& map, std::vector<Component*>& made) {
  auto dst = std::make_unique<SceneObject>(src.name());
  dst->set_layer(src.layer());
  dst->SetActive(src.activeSelf());
  Transform& st = src.transform();
  Transform& dt = dst->transform();
  dt.SetLocalPosition(st.localPosition());
  dt.SetLocalRotation(st.localRotation());
  dt.SetLocalScale(st.localScale());
  map[const_cast<SceneObject*>(&src)] = dst.get();
  map[&st] = &dt;
  for (const auto& c : src.components()) {
    if (c.get() == &st) continue;
    const Component& sc = *c;
    const TypeInfo* t = TypeOf(sc);
    if (!t)  // nothing is added: the copy built so far is freed on the way out
      throw std::invalid_argument("Instantiate: \"" + path + "\" holds a component of type " +
                                  TypeName(typeid(sc)) + ", which is not registered and cannot be copied");
    std::unique_ptr<Object> made_obj = t->create();
    auto* comp = static_cast<Component*>(made_obj.release());
    t->copy(*c, *comp);
    comp->set_name(c->name());
    if (auto* sb = dynamic_cast<const Behaviour*>(c.get())) static_cast<Behaviour*>(comp)->set_enabled(sb->enabled());
    map[c.get()] = comp;
    made.push_back(comp);
    dst->AttachComponent(std::unique_ptr<Component>(comp));
  }
  for (const auto& ch : src.children()) dst->AddChild(CloneTree(*ch, path + "/" + ch->name(), map, made));
  return dst;
}
}  // namespace

SceneObject* World::Instantiate(const SceneObject& source, SceneObject* parent) {
  std::unordered_map<Object*, Object*> map;
  std::vector<Component*> made;
  std::unique_ptr<SceneObject> copy = CloneTree(source, source.name(), map, made);
  RemapFn fn = [&map](Object* o) -> Object* {
    auto it = map.find(o);
    return it == map.end() ? nullptr : it->second;
  };
  for (Component* c : made) c->type()->remap(*c, fn);
  if (parent) return parent->AddChild(std::move(copy));
  return AddRoot(std::move(copy));
}

void World::Destroy(SceneObject* o) {
  if (!o || o->destroy_pending_ || !o->alive()) return;
  o->destroy_pending_ = true;
  destroy_objects_.emplace_back(o);
}

void World::Destroy(Component* c) {
  if (!c || !c->alive()) return;
  assert(dynamic_cast<Transform*>(c) == nullptr && "a transform goes with its object");
  destroy_components_.emplace_back(c);
}

void World::CreateComponent(Component& c) {
  if (c.created_) return;
  c.created_ = true;
  CallGuarded(c, "OnCreate", [&] { c.OnCreate(); });
}

World::WalkBuffers& World::BorrowWalk() {
  if (walks_in_use_ == walk_buffers_.size()) walk_buffers_.push_back(std::make_unique<WalkBuffers>());
  return *walk_buffers_[walks_in_use_++];
}

void World::ReturnWalk(WalkBuffers& w) {
  w.objects.clear();
  w.comps.clear();
  --walks_in_use_;
}

void World::ActivateTree(SceneObject& root) {
  WalkBuffers& walk = BorrowWalk();
  std::vector<SceneObject*>& objects = walk.objects;
  CollectActive(root, objects);
  std::vector<Ref<Component>>& comps = walk.comps;
  for (SceneObject* o : objects) {
    if (!o->alive() || !o->activeInHierarchy() || o->world_ != this) continue;
    comps.clear();
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c || !o->activeInHierarchy()) continue;
      CreateComponent(*c);
      if (auto* b = c->As<Behaviour>(); b && b->alive() && b->enabled_ && !b->activated_ && o->activeInHierarchy())
        ActivateBehaviour(*b);
    }
  }
  ReturnWalk(walk);
}

namespace {
// The root is already marked inactive (or is being destroyed); this walks what was active.
void CollectWasActive(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (auto& c : o.children())
    if (c->activeSelf()) CollectWasActive(*c, out);
}
}  // namespace

void World::DeactivateTree(SceneObject& root) {
  WalkBuffers& walk = BorrowWalk();
  std::vector<SceneObject*>& objects = walk.objects;
  CollectWasActive(root, objects);
  for (SceneObject* o : objects) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      if (auto* b = o->components_[i]->As<Behaviour>(); b && b->activated_) DeactivateBehaviour(*b);
    }
  }
  ReturnWalk(walk);
}

void World::ActivateBehaviour(Behaviour& b) {
  if (b.activated_ || b.destroying_) return;  // nothing joins the frame calls on its way out
  b.activated_ = true;
  for (int m = 0; m < Behaviour::kFrameCallCount; ++m) {
    if (b.unneeded_ & Behaviour::CallBit(Behaviour::FrameCall(m))) continue;
    b.slots_[m] = static_cast<int>(behaviours_[m].size());
    behaviours_[m].push_back(&b);
  }
  ++active_behaviours_;
  if (!b.first_frame_done_) {
    b.first_frame_slot_ = static_cast<int>(first_frame_pending_.size());
    first_frame_pending_.push_back(&b);
  }
  CallGuarded(b, "OnActivate", [&] { b.OnActivate(); });
}

void World::DeactivateBehaviour(Behaviour& b) {
  if (!b.activated_) return;
  b.activated_ = false;
  // Emptied, not removed: the list is compacted once at the end of the next walk over it
  // or of the destruction pass, so tearing down a scene stays linear.
  for (int m = 0; m < Behaviour::kFrameCallCount; ++m) {
    if (b.slots_[m] >= 0) behaviours_[m][static_cast<size_t>(b.slots_[m])] = nullptr;
    b.slots_[m] = -1;
  }
  --active_behaviours_;
  behaviours_dirty_ = true;
  // It may be destroyed before the next frame starts: no first-frame call may reach it.
  if (b.first_frame_slot_ >= 0) first_frame_pending_[static_cast<size_t>(b.first_frame_slot_)] = nullptr;
  b.first_frame_slot_ = -1;
  b.StopAllRoutines();
  CallGuarded(b, "OnDeactivate", [&] { b.OnDeactivate(); });
}

size_t World::behaviourCount(Behaviour::FrameCall m) const {
  const auto& list = behaviours_[m];
  return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const Behaviour* b) { return b; }));
}

void World::CompactBehaviours() {
  if (walking_ > 0 || !behaviours_dirty_) return;
  for (int m = 0; m < Behaviour::kFrameCallCount; ++m) {
    auto& list = behaviours_[m];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      if (Behaviour* b = list[r]) {
        b->slots_[m] = static_cast<int>(w);
        list[w++] = b;
      }
    }
    list.resize(w);
  }
  behaviours_dirty_ = false;
}

template <class F>
void World::ForEachBehaviour(Behaviour::FrameCall m, F&& f) {
  ++walking_;
  auto& list = behaviours_[m];
  const unsigned bit = Behaviour::CallBit(m);
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    // A behaviour activated during this frame waits for its first-frame call.
    if (!b || !b->first_frame_done_) continue;
    CallGuarded(*b, "frame callback", [&] { f(*b); });
    // The base class's default ran: the moment is not needed by this class. Read through
    // the list, as the call may have deactivated the behaviour.
    if (list[i] == b && (b->unneeded_ & bit)) {
      list[i] = nullptr;
      b->slots_[m] = -1;
      behaviours_dirty_ = true;
    }
  }
  --walking_;
  CompactBehaviours();
}

void World::RunFirstFrames() {
  // A first-frame call may activate more behaviours; they get theirs in the same pass.
  // Deactivated ones have emptied their entry.
  for (size_t i = 0; i < first_frame_pending_.size(); ++i) {
    Behaviour* b = first_frame_pending_[i];
    if (!b) continue;
    b->first_frame_slot_ = -1;
    if (b->first_frame_done_) continue;
    b->first_frame_done_ = true;
    CallGuarded(*b, "OnFirstFrame", [&] { b->OnFirstFrame(); });
  }
  first_frame_pending_.clear();
}

void World::RunHooks(Phase p) {
  auto& list = hooks_[static_cast<int>(p)];
  ++running_hooks_;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    HookEntry* h = list[i].get();
    if (!h->fn) continue;
    try {
      h->fn();
    } catch (...) {
      detail::LogFailure(fmt::format("engine phase {}", static_cast<int>(p)), {});
    }
  }
  if (--running_hooks_ == 0)
    std::erase_if(list, [](const std::unique_ptr<HookEntry>& h) { return !h->fn; });
}

uint64_t World::AddHook(Phase phase, Hook hook) {
  uint64_t id = ++next_hook_;
  hooks_[static_cast<int>(phase)].push_back(std::make_unique<HookEntry>(HookEntry{id, std::move(hook)}));
  return id;
}

void World::RemoveHook(uint64_t id) {
  for (auto& list : hooks_) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if ((*it)->id == id) {
        if (running_hooks_ > 0)
          (*it)->fn = nullptr;
        else
          list.erase(it);
        return;
      }
    }
  }
}

void World::Step(double realSeconds) {
  clock_.BeginFrame(realSeconds);
  RunFirstFrames();

  int steps = 0;
  while (clock_.PhysicsStepDue()) {
    if (++steps > kMaxPhysicsStepsPerFrame) {
      clock_.CatchUpPhysics();
      break;
    }
    clock_.AdvancePhysics();
    clock_.inPhysicsStep = true;
    ForEachBehaviour(Behaviour::kPhysicsStepCall, [](Behaviour& b) { b.OnPhysicsStep(); });
    RunHooks(Phase::PhysicsStepBegin);
    RunHooks(Phase::PhysicsSimulate);
    RunHooks(Phase::PhysicsCallbacks);
    clock_.inPhysicsStep = false;
    RunFirstFrames();
  }

  RunHooks(Phase::Input);
  ForEachBehaviour(Behaviour::kFrameCall, [](Behaviour& b) { b.OnFrame(); });
  scheduler_.RunDue();
  RunHooks(Phase::FrameTweens);
  ForEachBehaviour(Behaviour::kLateFrameCall, [](Behaviour& b) { b.OnLateFrame(); });
  RunHooks(Phase::AfterUpdate);
  RunHooks(Phase::Render);
  FlushDestroyed();
  RunHooks(Phase::EndOfFrame);
  FlushDestroyed();
}

namespace {
// The components of a tree, objects depth first: parents before children (the order of
// deactivation) or children before their parent (the order of OnDestroyed); siblings and
// components in order either way.
void CollectComponents(SceneObject& o, bool parentsFirst, std::vector<Component*>& out) {
  auto own = [&] {
    for (const auto& c : o.components()) out.push_back(c.get());
  };
  if (parentsFirst) own();
  for (const auto& c : o.children()) CollectComponents(*c, parentsFirst, out);
  if (!parentsFirst) own();
}
}  // namespace

// Everything below it now, snapshot or not: dead, and nothing left running.
void World::KillTree(SceneObject& x) {
  for (auto& c : x.children_) KillTree(*c);
  for (auto& c : x.components_) {
    c->destroying_ = true;
    if (auto* b = c->As<Behaviour>()) b->StopEverything();
    c->MarkDead();
  }
  x.destroying_ = true;
  x.MarkDead();
}

void World::DestroyNow(SceneObject& o) {
  // From here on the tree reads as inactive and activates nothing (see component.h). The
  // pass works on snapshots of the tree; what its handlers add goes with it unstarted.
  // The pass never runs inside itself (FlushDestroyed), so one buffer serves every object.
  std::vector<Component*>& comps = destroy_snapshot_;
  comps.clear();
  CollectComponents(o, true, comps);
  o.MarkDestroying();
  for (Component* c : comps)
    if (auto* b = c->As<Behaviour>()) DeactivateBehaviour(*b);
  comps.clear();
  CollectComponents(o, false, comps);
  for (Component* c : comps) {
    if (!c->created_ || c == c->object_->transform_) continue;
    if (auto* b = c->As<Behaviour>()) b->StopEverything();
    CallGuarded(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
  }
  comps.clear();
  KillTree(o);
  if (SceneObject* p = o.parent_) {
    auto& v = p->children_;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == &o; });
    if (it != v.end()) {
      std::unique_ptr<SceneObject> owned = std::move(*it);
      v.erase(it);
    }
  } else if (Scene* s = o.scene_) {
    // A root stays listed, dead, until the pass ends: removing each from the middle of the
    // list would make unloading a scene quadratic.
    s->dead_roots_ = true;
  }
}

void World::ReleaseDeadRoots() {
  for (auto& s : scenes_) {
    if (!s->dead_roots_) continue;
    s->dead_roots_ = false;
    // Stable: the search order of the roots that stay is kept.
    std::erase_if(s->roots_, [](const std::unique_ptr<SceneObject>& r) { return !r->alive(); });
  }
}

void World::FlushDestroyed() {
  // A handler of the pass may ask for it again (a scene operation): the pass under way
  // takes whatever is queued.
  if (flushing_) return;
  flushing_ = true;
  while (!destroy_objects_.empty() || !destroy_components_.empty()) {
    std::vector<Ref<Component>>& comps = destroying_components_;
    comps.swap(destroy_components_);
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      c->destroying_ = true;
      auto* b = c->As<Behaviour>();
      if (b) {
        DeactivateBehaviour(*b);
        b->StopEverything();
      }
      if (c->created_) CallGuarded(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
      if (b) b->StopEverything();
      c->MarkDead();
      auto& v = c->object_->components_;
      auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == c; });
      if (it != v.end()) v.erase(it);
    }
    comps.clear();
    std::vector<Ref<SceneObject>>& objs = destroying_objects_;
    objs.swap(destroy_objects_);
    for (auto& ref : objs)
      if (SceneObject* o = ref.get()) DestroyNow(*o);
    objs.clear();
  }
  ReleaseDeadRoots();
  flushing_ = false;
  CompactBehaviours();
  // Scenes whose unload has emptied them go away.
  for (auto it = scenes_.begin(); it != scenes_.end();) {
    if ((*it)->unloading_ && (*it)->roots_.empty()) {
      if (active_scene_ == it->get()) active_scene_ = nullptr;
      it = scenes_.erase(it);
    } else {
      ++it;
    }
  }
  if (!active_scene_ && !scenes_.empty()) active_scene_ = scenes_.front().get();
}

void World::Quit() {
  if (quit_done_) return;
  quit_done_ = true;
  std::vector<Ref<Component>> all;
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    for (auto& c : o.components()) all.emplace_back(c.get());
    for (auto& ch : o.children()) collect(*ch);
  };
  for (auto& s : scenes_)
    for (auto& r : s->roots_) collect(*r);
  for (auto& ref : all)
    if (Component* c = ref.get(); c && c->created()) CallGuarded(*c, "OnQuit", [&] { c->OnQuit(); });
}

}  // namespace rd
