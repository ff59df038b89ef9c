#pragma once
// Where suspended tasks wait. The frame loop calls RunDue once a frame, in its
// "continuations" phase; nothing is resumed from any other thread or place, except
// tween-completion waits, which resume inside the tween update that completes them.
//
// One scheduler is current at a time (the running world's); waits created by game code
// register with it. Steady-state frames do not allocate here.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "platform/time/clock.h"

namespace rd {

class Scheduler {
 public:
  enum class Kind : uint8_t { RealTime, GameTime, NextFrame, Until };

  explicit Scheduler(const Clock& clock);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  static Scheduler* Current();
  // Makes this scheduler current for its lifetime scope (nests).
  class Scope {
   public:
    explicit Scope(Scheduler& s);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Scheduler* previous_;
  };

  const Clock& clock() const { return clock_; }

  // `due` is seconds of real or game time for the timed kinds; `until` is polled once a
  // frame and must outlive the wait. Returns an id for Unpark.
  uint64_t Park(Kind kind, double due, std::coroutine_handle<> h, const std::function<bool()>* until = nullptr);
  void Unpark(uint64_t id);

  // Resumes every wait that is due. Waits parked while this runs are first looked at on
  // the next call.
  void RunDue();

  size_t pending() const { return entries_.size() + running_live_; }

  void TrackDetached(std::coroutine_handle<> h) { detached_.insert(h.address()); }
  void UntrackDetached(std::coroutine_handle<> h) { detached_.erase(h.address()); }
  size_t detached_count() const { return detached_.size(); }
  // Frees every detached task still pending (world shutdown).
  void DestroyDetached();

 private:
  struct Entry {
    uint64_t id;
    Kind kind;
    double due;
    uint64_t frame;
    std::coroutine_handle<> handle;
    const std::function<bool()>* until;
  };
  bool IsDue(const Entry& e) const;

  const Clock& clock_;
  std::vector<Entry> entries_;
  std::vector<Entry> running_;
  size_t running_index_ = 0;
  size_t running_live_ = 0;
  uint64_t next_id_ = 0;
  std::unordered_set<void*> detached_;
};

}  // namespace rd
