/*
 * Holds parked coroutines in entries_ and resumes the due ones from RunDue. Each pass swaps that
 * list into running_ and works through it by index, while new and still-waiting entries collect in
 * the emptied entries_. Unpark therefore searches both lists. The detail functions tie tasks to
 * the current scheduler and free chains that were stopped while executing.
 */
#include "platform/tasks/scheduler.h"

#include <cassert>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/tasks/task.h"
#include "platform/tasks/waits.h"

namespace rd {
namespace {
Scheduler* g_current = nullptr;
}

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {
  entries_.reserve(64);
  running_.reserve(64);
}

Scheduler::~Scheduler() {
  // Must happen while the lists still exist, since a parked wait in a destroyed frame calls Unpark
  // here.
  DestroyDetached();
  if (g_current == this) g_current = nullptr;
}

Scheduler* Scheduler::Current() { return g_current; }

Scheduler::Scope::Scope(Scheduler& s) : previous_(g_current) { g_current = &s; }
Scheduler::Scope::~Scope() { g_current = previous_; }

uint64_t Scheduler::Park(Kind kind, double due, std::coroutine_handle<> h, const std::function<bool()>* until) {
  // Ids start at 1, because ParkedWait takes 0 to mean not parked.
  uint64_t id = ++next_id_;
  entries_.push_back(Entry{id, kind, due, clock_.frame, h, until});
  return id;
}

void Scheduler::Unpark(uint64_t id) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].id == id) {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  for (size_t i = running_index_; i < running_.size(); ++i) {
    if (running_[i].id == id && running_[i].handle) {
      // Blanked, not erased: RunDue is walking running_ by index, and shifting the entries would
      // make it skip one.
      running_[i].handle = {};
      --running_live_;
      return;
    }
  }
}

bool Scheduler::IsDue(const Entry& e) const {
  // A microsecond of tolerance absorbs the rounding of summed frame steps (30 × 1/60 s is
  // 500 ms) and of single-precision durations (0.1f is 0.10000000149 s).
  constexpr double kEps = 1e-6;
  switch (e.kind) {
    case Kind::RealTime: return clock_.realTime + kEps >= e.due;
    case Kind::GameTime: return clock_.gameTime + kEps >= e.due;
    case Kind::NextFrame: return clock_.frame > e.frame;
    // A wait parked in frame 7 is first polled in frame 8; the frame test comes first, so the
    // predicate is not called before then.
    case Kind::Until: return clock_.frame > e.frame && (*e.until)();
  }
  return false;
}

void Scheduler::RunDue() {
  assert(running_.empty() && "Scheduler::RunDue is not re-entrant");
  running_.swap(entries_);
  running_live_ = running_.size();
  for (running_index_ = 0; running_index_ < running_.size(); ++running_index_) {
    Entry& e = running_[running_index_];
    if (!e.handle) continue;
    if (IsDue(e)) {
      std::coroutine_handle<> h = e.handle;
      // Cleared before resuming, so Unpark and pending() no longer see this wait while its
      // coroutine runs.
      e.handle = {};
      --running_live_;
      h.resume();
    } else {
      entries_.push_back(e);
      e.handle = {};
      --running_live_;
    }
  }
  // Keeps the capacity, which the next swap hands to entries_ for reuse.
  running_.clear();
  running_index_ = 0;
  running_live_ = 0;
}

void Scheduler::DestroyDetached() {
  // Destroying a frame may finish others (their waits deregister); take one at a time.
  while (!detached_.empty()) {
    // Reads begin() afresh each time, since a destroyed frame can drop an unfinished Task and so
    // add to the set.
    void* addr = *detached_.begin();
    detached_.erase(detached_.begin());
    std::coroutine_handle<>::from_address(addr).destroy();
  }
}

namespace detail {

Scheduler& CurrentScheduler() {
  Scheduler* s = Scheduler::Current();
  assert(s && "a task waited with no world running (no current scheduler)");
  return *s;
}

bool ChainRunning(const PromiseBase& p) noexcept {
  for (const PromiseBase* q = &p; q; q = q->inner)
    if (!q->suspended) return true;
  return false;
}

bool FreeIfStopped(PromiseBase& p) noexcept {
  PromiseBase* stopped = nullptr;
  // Walks outward without stopping at the first match: if A awaits B awaits C and both A and B are
  // cancelled, A is destroyed, which frees all three.
  for (PromiseBase* q = &p; q; q = q->outer)
    if (q->cancelled) stopped = q;
  if (!stopped) return false;
  // Frees the frames it awaits too, through their Tasks, down to `p` and its wait.
  stopped->self.destroy();
  return true;
}

void TrackDetached(std::coroutine_handle<> h) {
  if (Scheduler* s = Scheduler::Current()) s->TrackDetached(h);
}
void UntrackDetached(std::coroutine_handle<> h) {
  if (Scheduler* s = Scheduler::Current()) s->UntrackDetached(h);
}

std::string DescribeError(const std::exception_ptr& e) {
  // Rethrowing a null exception_ptr is undefined, so no error yields an empty string here.
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

void LogUnobservedFailure(const std::exception_ptr& e) {
  log::Error("Unobserved task failure: " + DescribeError(e));
}

}  // namespace detail
}  // namespace rd
