#pragma once
// The running game: clocks, loaded scenes, the frame loop, deferred destruction, search
// by type, instantiation and the engine services of the running game.
//
// Frame order (Step), the contract every component relies on:
//   1. first-frame calls of behaviours activated since the last frame
//   2. physics steps, as many as game time needs; each: OnPhysicsStep of behaviours,
//      physics-step hooks (tweens), simulation, then trigger/contact callbacks, then the
//      first-frame calls of behaviours those activated
//   3. input sampled
//   4. OnFrame of behaviours
//   5. task and routine continuations due this frame
//   6. frame-step tweens
//   7. OnLateFrame of behaviours
//   8. after-update hooks (cameras), then render
//   9. end of frame: deferred destruction, then scene operations (load/unload completion)
// A world is the current one (its scheduler receives new waits) from construction on.

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/tasks/scheduler.h"
#include "platform/time/clock.h"

namespace rd {

enum class Phase {
  PhysicsStepBegin,   // after OnPhysicsStep, before the simulation (physics-step tweens)
  PhysicsSimulate,    // the simulation itself
  PhysicsCallbacks,   // trigger and contact delivery
  Input,              // input sampling
  FrameTweens,        // frame-step tweens
  AfterUpdate,        // after OnLateFrame: cameras and camera shake
  Render,
  EndOfFrame,         // after deferred destruction: scene operations
  Count
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Scheduler& scheduler() { return scheduler_; }

  // --- scenes
  Scene& CreateScene(std::string name, int buildIndex = -1);
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene* activeScene() const { return active_scene_; }
  void SetActiveScene(Scene* s) { active_scene_ = s; }
  // Destroys every object of the scene at the end of the frame and then removes it. From
  // the call on, an object put at the root of that scene (created, instantiated or moved
  // there, also by the destruction's own handlers) is not started and is destroyed with
  // it, so the unload always completes.
  void UnloadScene(Scene* s);
  // Appends a root built outside the world to `scene` (default: the active scene, which
  // is created if there is none) and activates it if active (not in an unloading scene).
  SceneObject* AddRoot(std::unique_ptr<SceneObject> root, Scene* scene = nullptr);
  // An empty object at the root of the active scene, or below `parent`.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);

  // Deep copy of `source` (which may be inside or outside the world): objects, components
  // with their described fields, references into the copied tree remapped to the copies.
  // The copy goes below `parent` or to the root of the active scene, and active copies
  // run OnCreate/OnActivate before this returns. A component type missing from the type
  // registry cannot be copied: std::invalid_argument naming the type and the object, and
  // nothing is added.
  SceneObject* Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
  // Deferred to the end of the frame: deactivation, then OnDestroyed, then release.
  void Destroy(SceneObject* o);
  void Destroy(Component* c);
  // Carries out the destruction deferred so far, now. For scene operations at the end of a
  // frame, which must not let a replaced scene's objects meet the new ones.
  void FinishDestruction() { FlushDestroyed(); }

  // --- search: active objects of the loaded scenes, in scene order, then depth first,
  // parents before children, siblings and components in order.
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    VisitActive([&](SceneObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out) const {
    VisitActive([&](SceneObject& o) {
      for (const auto& c : o.components())
        if (auto* t = c->template As<T>()) out.push_back(t);
      return true;
    });
  }
  // Visits active objects in search order until `fn` (bool(SceneObject&)) returns false.
  // A template, not a std::function: a search is a plain loop, and its lambda is never copied
  // to the heap.
  template <class F>
  void VisitActive(F&& fn) const {
    for (const auto& s : scenes_)
      for (const auto& r : s->roots())
        if (!VisitBelow(*r, fn)) return;
  }

  // --- frame loop
  void Step(double realSeconds);
  // Runs OnQuit on every created component of the loaded scenes (once).
  void Quit();
  bool quitting() const { return quit_done_; }
  void RequestQuit() { quit_requested_ = true; }
  bool quitRequested() const { return quit_requested_; }

  using Hook = std::function<void()>;
  // Hooks run in the order added within their phase. Returns an id for RemoveHook.
  uint64_t AddHook(Phase phase, Hook hook);
  void RemoveHook(uint64_t id);

  // --- services: engine systems owned by the world (tweens, physics, input, cameras...),
  // created on first use with the world as their constructor argument and destroyed
  // after the scenes, in reverse order of creation.
  template <class T>
  T& Service() {
    if (T* found = FindService<T>()) return *found;
    auto sp = std::make_shared<T>(*this);
    T& ref = *sp;
    const size_t slot = ServiceSlot<T>();
    if (services_.size() <= slot) services_.resize(slot + 1, nullptr);
    services_[slot] = sp.get();
    service_order_.push_back(sp);
    return ref;
  }
  template <class T>
  T* FindService() const {
    const size_t slot = ServiceSlot<T>();
    return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
  }

  // Behaviours active and enabled now (registered for frame calls).
  size_t behaviourCount() const { return active_behaviours_; }
  // Of those, the ones still called for moment `m` (see component.h: a behaviour whose class
  // does not override a moment leaves its list after the first call). Counts; not for frames.
  size_t behaviourCount(Behaviour::FrameCall m) const;

 private:
  friend class SceneObject;
  friend class Behaviour;

  template <class F>
  static bool VisitBelow(SceneObject& o, F& fn) {
    if (!o.activeSelf()) return true;
    if (!fn(o)) return false;
    for (const auto& c : o.children())
      if (!VisitBelow(*c, fn)) return false;
    return true;
  }
  void ActivateTree(SceneObject& root);
  void DeactivateTree(SceneObject& root);
  void ActivateBehaviour(Behaviour& b);
  void DeactivateBehaviour(Behaviour& b);
  void CreateComponent(Component& c);
  void RunFirstFrames();
  template <class F>
  void ForEachBehaviour(Behaviour::FrameCall m, F&& f);
  void RunHooks(Phase p);
  void FlushDestroyed();
  void DestroyNow(SceneObject& o);
  static void KillTree(SceneObject& x);
  void ReleaseDeadRoots();
  void CompactBehaviours();

  Clock clock_;
  Scheduler scheduler_;
  Scheduler::Scope scheduler_scope_;
  World* previous_world_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_scene_ = nullptr;
  // Per moment: the activated behaviours that need it, in activation order; null = removed.
  std::vector<Behaviour*> behaviours_[Behaviour::kFrameCallCount];
  size_t active_behaviours_ = 0;
  std::vector<Behaviour*> first_frame_pending_;  // null = deactivated meanwhile
  bool behaviours_dirty_ = false;
  int walking_ = 0;
  bool flushing_ = false;
  std::vector<Ref<SceneObject>> destroy_objects_;
  std::vector<Ref<Component>> destroy_components_;
  // What a destruction pass works through; swapped with the queues above so that both keep
  // their room from one unload to the next.
  std::vector<Ref<SceneObject>> destroying_objects_;
  std::vector<Ref<Component>> destroying_components_;
  std::vector<Component*> destroy_snapshot_;  // DestroyNow's, which never runs inside itself
  // Buffers of the tree walks, reused so that loading allocates only what it keeps. A walk
  // begun by a handler inside another takes the next one.
  struct WalkBuffers {
    std::vector<SceneObject*> objects;
    std::vector<Ref<Component>> comps;
  };
  std::vector<std::unique_ptr<WalkBuffers>> walk_buffers_;
  size_t walks_in_use_ = 0;
  WalkBuffers& BorrowWalk();
  void ReturnWalk(WalkBuffers& w);
  struct HookEntry {
    uint64_t id;
    Hook fn;
  };
  // Boxed so a hook that adds hooks does not move the one running; removed entries are
  // emptied and swept after the phase.
  std::vector<std::unique_ptr<HookEntry>> hooks_[static_cast<int>(Phase::Count)];
  int running_hooks_ = 0;
  uint64_t next_hook_ = 0;
  // Every component's activation asks for its services: a slot per service class, not a
  // hash of the class name. Null where that class has no service in this world.
  static size_t NextServiceSlot();
  template <class T>
  static size_t ServiceSlot() {
    if constexpr (!std::is_same_v<T, std::remove_cv_t<T>>) {
      return ServiceSlot<std::remove_cv_t<T>>();
    } else {
      static const size_t slot = NextServiceSlot();
      return slot;
    }
  }
  std::vector<void*> services_;
  std::vector<std::shared_ptr<void>> service_order_;  // owners, in order of creation
  bool quit_requested_ = false;
  bool quit_done_ = false;
};

}  // namespace rd
