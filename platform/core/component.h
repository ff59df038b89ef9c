#pragma once
// Components and behaviours, and the order in which the engine calls them.
//
// Lifecycle contract (tested in tests/platform/core/lifecycle_test.cpp and teardown_test.cpp):
//  1. OnCreate      once per component, the first time its object is active in the
//                   hierarchy (scene load, SetActive, AddComponent on an active object) or
//                   inside Instantiate for active copies. Runs whether or not a
//                   behaviour is enabled.
//  2. OnActivate    each time a behaviour becomes active-and-enabled. Per object, each
//                   component gets OnCreate and then OnActivate before the next component;
//                   objects are visited depth first, parents before children.
//  3. OnFirstFrame  once, at the start of the first frame phase in which the behaviour is
//                   active-and-enabled, before its first OnPhysicsStep/OnFrame.
//  4. Each frame, in this order (World::Step): physics steps (OnPhysicsStep, physics-step
//     tweens, simulation, OnTriggerEnter/OnContact), input, OnFrame, task and routine
//     continuations, frame-step tweens, OnLateFrame, cameras, render, end of frame.
//  5. OnDeactivate  each time a behaviour stops being active-and-enabled (its routines
//                   have already been stopped when it runs).
//  6. OnDestroyed   at the end of the frame in which the component or its object was
//                   destroyed, after OnDeactivate, and only to components that were
//                   created; Refs to it read empty from then on.
//  7. OnQuit        when the application quits, before anything is destroyed; to every
//                   created behaviour of the loaded scenes, in hierarchy order.
// Behaviours activated during a frame phase are first called by that phase on the next
// frame. Physics callbacks reach only active-and-enabled behaviours.
// A behaviour that does not override OnPhysicsStep, OnFrame or OnLateFrame is called for
// that moment once at most: the base class's empty default marks the moment as unneeded and
// the world stops calling it there for the rest of the behaviour's life (also after a later
// reactivation). The order of the calls that remain is the order above, and within a moment
// the activation order. A class that overrides a moment must not call the base default
// (it would drop itself from that moment).
//
// Edits during destruction. From the moment the destruction of an object (or component)
// begins, it and everything below it read as inactive to everything: searches skip it,
// SetActive, set_enabled and AddComponent activate nothing on it, a child added below it is
// never created and goes with it, it cannot be moved to another parent, and routines and
// tasks started on it (also in OnDeactivate or OnDestroyed) are stopped at once. The pass
// works on the lists as they were when it began; OnDestroyed reaches what was created then.
// A behaviour's destruction stops every routine and task it owns.
//
// Routines. A routine runs only while its behaviour is active-and-enabled (or is being
// created on an active object, so OnCreate may start one); started on an inactive one it is
// stopped at its first wait and StartRoutine logs an error and returns false. A routine
// that stops itself (deactivates its object or behaviour, or calls StopAllRoutines, also
// from a task it awaits) is not freed while it runs: it goes on to its next wait or its end,
// and is freed there without resuming again (see Task::Cancel).

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/object.h"
#include "platform/tasks/task.h"

namespace rd {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

// Whether a component's class is some searched type depends on the class alone, so each
// (class, searched type) answer is worked out by one dynamic_cast and kept: loading and
// tearing down a level searches every component several times, and each dynamic_cast may
// compare type names as strings. Not for a component under construction or destruction,
// whose class reads as the complete one.
struct ClassCasts {
  static constexpr int kWords = 2;
  uint64_t known[kWords] = {};  // bit per searched type: answered
  uint64_t is[kWords] = {};     // bit per searched type: the class is one
};
namespace detail {
// Searched types beyond these (in order of their first search) fall back to dynamic_cast.
inline constexpr int kCastSlots = 64 * ClassCasts::kWords;
int NextCastSlot();
template <class T>
int CastSlot() {
  static const int slot = NextCastSlot();
  return slot;
}
// Shared by every object of the class; lives as long as the program.
ClassCasts& CastsOf(const std::type_info& cls);
}  // namespace detail

class Component : public Object {
 public:
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  bool created() const { return created_; }
  // Its destruction (or its object's) has begun; it reads as inactive from then on.
  bool destroying() const { return destroying_; }
  const TypeInfo* type() const { return type_; }

  // Searches of this object (any active state of the components).
  template <class T>
  T* GetComponent() const;

  // This component as a T, or null: what dynamic_cast<T*> gives, without its cost after the
  // first question about this class.
  template <class T>
  T* As() {
    if constexpr (std::is_base_of_v<T, Component>) {
      return this;
    } else if constexpr (!std::is_base_of_v<Component, T>) {
      return dynamic_cast<T*>(this);  // a cross cast to an interface
    } else {
      const int slot = detail::CastSlot<std::remove_cv_t<T>>();
      if (slot >= detail::kCastSlots) return dynamic_cast<T*>(this);
      if (!casts_) casts_ = &detail::CastsOf(typeid(*this));
      const int word = slot / 64;
      const uint64_t bit = uint64_t{1} << (slot % 64);
      if (!(casts_->known[word] & bit)) {
        casts_->known[word] |= bit;
        if (dynamic_cast<T*>(this)) casts_->is[word] |= bit;
      }
      return casts_->is[word] & bit ? static_cast<T*>(this) : nullptr;
    }
  }
  template <class T>
  const T* As() const {
    return const_cast<Component*>(this)->As<const T>();
  }

  virtual void OnCreate() {}
  virtual void OnDestroyed() {}
  virtual void OnQuit() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class TypeRegistry;
  friend class Behaviour;
  SceneObject* object_ = nullptr;  // null until attached
  const TypeInfo* type_ = nullptr;
  ClassCasts* casts_ = nullptr;  // of the complete class, looked up at the first As
  bool created_ = false;
  bool destroying_ = false;
};

class Behaviour : public Component {
 public:
  // The per-frame moments, each with its own list of behaviours in the world.
  enum FrameCall { kPhysicsStepCall, kFrameCall, kLateFrameCall, kFrameCallCount };

  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void set_enabled(bool v);
  bool isActiveAndEnabled() const { return activated_; }

  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() { unneeded_ |= CallBit(kFrameCall); }
  virtual void OnLateFrame() { unneeded_ |= CallBit(kLateFrameCall); }
  virtual void OnPhysicsStep() { unneeded_ |= CallBit(kPhysicsStepCall); }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnContact(const Collision& /*collision*/) {}

  // A routine of this behaviour: stopped (its frame freed) when the behaviour is
  // deactivated or destroyed. Returns false if it had already finished, or if the behaviour
  // is inactive (the routine is then stopped at its first wait).
  bool StartRoutine(Task<void> routine);
  void StopAllRoutines();
  // An asynchronous operation this behaviour started and nobody awaits: it runs on
  // across deactivation and is freed if still pending when the behaviour is destroyed
  // (at once if that has begun).
  void Run(Task<void> task);
  // Calls the operation named `op` (listed by the component's Describe) after `seconds`
  // of game time. Cancelled with the behaviour's destruction.
  void InvokeLater(std::string op, float seconds);

  size_t running_routines() const;

 private:
  friend class World;
  friend class SceneObject;
  static constexpr unsigned CallBit(FrameCall m) { return 1u << m; }
  static void Prune(std::vector<Task<void>>& tasks);
  // Active-and-enabled, or being created on an active object.
  bool MayRunRoutines() const;
  // Routines and tasks alike: what the behaviour's destruction ends.
  void StopEverything();
  bool enabled_ = true;
  bool activated_ = false;
  bool first_frame_done_ = false;
  unsigned unneeded_ = 0;  // CallBits of the moments this behaviour's class does not override
  int slots_[kFrameCallCount] = {-1, -1, -1};  // index in each moment's list while activated
  int first_frame_slot_ = -1;  // index in the world's first-frame list while waiting there
  std::vector<Task<void>> routines_;
  std::vector<Task<void>> tasks_;
};

}  // namespace rd
