#pragma once
// Handles to tweens and sequences of the TweenSystem (tween_system.h).
//
// A handle is a small value (system, slot, generation). It reads as inactive once its tween
// has completed or been killed; every setter on an inactive handle does nothing, so a
// component may keep the handle of a tween long finished. A handle must not outlive the
// world whose system made it.
//
// Set a tween up in the statement that creates it (or before the next tween update): it
// starts by itself at its first update unless paused. Callbacks may create, kill and
// complete tweens (their own included) and destroy objects; they must not replace the
// callback that is running.
//
// Waiting: `bool completed = co_await tween;` (or `co_await tween.Completion()`) resumes
// inside the tween update that completes the tween, or inside the Kill that ends it, with
// `false` when it was killed (or its target died). It continues at once when the tween has
// already ended. A waiting coroutine that is destroyed deregisters itself. When the world
// (and its tween system) goes away first, its waiters are let go without being resumed;
// their owners free them as usual.

#include <coroutine>
#include <cstdint>
#include <functional>

#include "platform/tween/ease.h"

namespace rd {

class Object;
class TweenSystem;

// Which clock a tween runs on. Frame: once a frame after the task continuations, by the
// frame step (scaled) or the real step (unscaled). Physics: at each physics step before
// the simulation, by the physics step (scaled) or by the real time that step stands for
// (unscaled; see TweenSystem).
enum class UpdateOn : uint8_t { Frame, Physics };

// The awaiter of a tween's end. Lives in the awaiting coroutine's frame.
class TweenCompletion {
 public:
  TweenCompletion(TweenSystem* system, uint32_t slot, uint32_t generation);
  ~TweenCompletion();
  TweenCompletion(const TweenCompletion&) = delete;
  TweenCompletion& operator=(const TweenCompletion&) = delete;

  bool await_ready();
  void await_suspend(std::coroutine_handle<> h);
  // True when the tween completed, false when it was killed.
  bool await_resume() const noexcept { return completed_; }

 private:
  friend class TweenSystem;
  TweenSystem* system_;
  uint32_t slot_;
  uint32_t generation_;
  std::coroutine_handle<> handle_;
  TweenCompletion* prev_ = nullptr;
  TweenCompletion* next_ = nullptr;
  bool linked_ = false;
  bool completed_ = false;
};

namespace detail {

struct TweenRecord;

// The part shared by Tween and Sequence; Self is the handle type the setters return.
template <class Self>
class TweenHandle {
 public:
  TweenHandle() = default;

  // Still to run or running (also while paused or waiting out its delay).
  bool IsActive() const;
  // Ended by reaching its end (or by Kill(true)). False while running, after a kill, and
  // once the system has reused the slot of a long-finished tween.
  bool IsComplete() const;
  // Seconds played since it started, after its delay, over all its loops.
  float Elapsed() const;
  // One loop, without the delay; for a sequence, its timeline as built so far.
  float Duration() const;

  Self& SetEase(Ease ease);
  // Seconds waited at the first update before the tween starts (read start values, OnStart).
  // Only once, not before each loop. Inside a sequence the delay is part of the slot and so
  // comes back with every loop of the sequence.
  Self& SetDelay(float seconds);
  // Number of plays, each restarting from the start values read at the very first start;
  // -1 plays forever. 0 and 1 both play once.
  Self& SetLoops(int count);
  Self& SetUpdate(UpdateOn on);
  // Real time instead of game time: unaffected by the time scale.
  Self& SetUnscaled(bool unscaled = true);
  // What KillAll(target) finds. The transform and body factories set it already. An Object
  // target also ties the tween's life to it: the tween dies quietly (as if killed) once the
  // object has been destroyed.
  Self& SetTarget(const void* target);
  Self& SetTarget(const Object* target);

  // OnStart: once, when the tween starts after its delay (start values read).
  // OnUpdate: after every write of the value. OnStepComplete: at the end of each loop.
  // OnComplete: when the last loop ends; inside a looping sequence, at the end of the
  // tween's slot in every loop.
  Self& OnStart(std::function<void()> fn);
  Self& OnUpdate(std::function<void()> fn);
  Self& OnStepComplete(std::function<void()> fn);
  Self& OnComplete(std::function<void()> fn);

  // A paused tween is not advanced (inside a sequence, only the sequence's pause counts).
  Self& Pause();
  Self& Play();

  // Ends the tween. complete=false: stays where it is, no callback; complete=true: starts
  // it if it had not started, writes its end value (the end of the current loop when it
  // loops forever) and runs OnUpdate, OnStepComplete and OnComplete. A sequence does the
  // same with all its children. Waiters resume inside this call.
  void Kill(bool complete = false);

  TweenCompletion Completion() const { return TweenCompletion(system_, slot_, generation_); }
  TweenCompletion operator co_await() const { return Completion(); }

  bool operator==(const TweenHandle& o) const = default;

 protected:
  friend class rd::TweenSystem;
  TweenHandle(TweenSystem* s, uint32_t slot, uint32_t generation)
      : system_(s), slot_(slot), generation_(generation) {}
  Self& self() { return static_cast<Self&>(*this); }
  TweenRecord* Record() const;      // null for an empty handle or a reused slot
  TweenRecord* LiveRecord() const;  // null unless still to run or running

  TweenSystem* system_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace detail

class Tween final : public detail::TweenHandle<Tween> {
 public:
  Tween() = default;

 private:
  friend class TweenSystem;
  friend class Sequence;
  using TweenHandle::TweenHandle;
};

// A timeline of tweens. The sequence alone is updated: its children run when the timeline
// reaches their slot, on the sequence's clock and pause, whatever their own settings say.
// A child's slot is its delay plus its duration times its loops (children cannot loop
// forever). Children become part of the sequence when added and must not have started; a
// sequence is built before its first update. Killing a sequence kills its children.
// Looping restarts the timeline; each child replays from the start values it read the
// first time it started, and is not written again before its slot (and delay) is reached.
// A sequence's ease bends its whole timeline and must be monotonic (no Back, Elastic,
// Bounce); it defaults to Linear.
class Sequence final : public detail::TweenHandle<Sequence> {
 public:
  Sequence() = default;
  operator Tween() const { return Tween(system_, slot_, generation_); }

  // At the end of the timeline as built so far.
  Sequence& Append(Tween t);
  // At `atSeconds` from the timeline's start, alongside whatever runs there.
  Sequence& Insert(float atSeconds, Tween t);
  Sequence& AppendInterval(float seconds);
  // Moves everything built so far later by `seconds`.
  Sequence& PrependInterval(float seconds);

 private:
  friend class TweenSystem;
  using TweenHandle::TweenHandle;
};

}  // namespace rd
