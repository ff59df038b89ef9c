#pragma once
// What a task can wait for. Each returns an awaiter; a wait that is already satisfied
// (a 0 ms delay) continues at once without suspending.
//
//   co_await Delay(ms);          // real time, whole milliseconds; slow motion does not stretch it
//   co_await NextFrame();        // resumes in the next frame's continuation phase
//   co_await WaitSeconds(s);     // game time (scaled); used by component routines
//   co_await WaitUntil(pred);    // polled once a frame, first on the next frame
//
// A wait whose coroutine is destroyed while parked deregisters itself.

#include <cassert>
#include <cmath>
#include <functional>

#include "platform/core/saturate.h"
#include "platform/tasks/scheduler.h"

namespace rd {

// Seconds to whole milliseconds: value × 1000 in single precision, rounded to nearest
// with halfway cases to even (0.0025 s → 2 ms, 0.0035 s → 4 ms). Beyond the range of an
// int it saturates: a delay of 1e7 s becomes the longest wait there is (about 24.8 days,
// as good as never), and a hugely negative one still continues at once. Content cannot hold
// a NaN (its readers refuse non-finite numbers), so a NaN here is a computation gone wrong.
inline int SecondsToMs(float seconds) {
  assert(!std::isnan(seconds) && "SecondsToMs of NaN: the delay was computed from a broken value");
  float ms = seconds * 1000.0f;
  return SaturatingCast<int>(std::nearbyint(ms));
}

namespace detail {
struct ParkedWait {
  Scheduler* scheduler;
  uint64_t id = 0;
  explicit ParkedWait(Scheduler* s) : scheduler(s) {}
  ParkedWait(const ParkedWait& o) : scheduler(o.scheduler) {}
  ~ParkedWait() { Leave(); }
  void Leave() {
    if (id != 0 && scheduler) scheduler->Unpark(id);
    id = 0;
  }
};
Scheduler& CurrentScheduler();
}  // namespace detail

struct DelayAwaiter {
  int ms;
  detail::ParkedWait wait;
  explicit DelayAwaiter(int milliseconds) : ms(milliseconds), wait(&detail::CurrentScheduler()) {}
  bool await_ready() const noexcept { return ms <= 0; }
  void await_suspend(std::coroutine_handle<> h) {
    Scheduler& s = *wait.scheduler;
    wait.id = s.Park(Scheduler::Kind::RealTime, s.clock().realTime + ms / 1000.0, h);
  }
  void await_resume() noexcept { wait.id = 0; }
};

struct NextFrameAwaiter {
  detail::ParkedWait wait;
  NextFrameAwaiter() : wait(&detail::CurrentScheduler()) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { wait.id = wait.scheduler->Park(Scheduler::Kind::NextFrame, 0, h); }
  void await_resume() noexcept { wait.id = 0; }
};

struct GameDelayAwaiter {
  float seconds;
  detail::ParkedWait wait;
  explicit GameDelayAwaiter(float s) : seconds(s), wait(&detail::CurrentScheduler()) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    Scheduler& s = *wait.scheduler;
    wait.id = s.Park(Scheduler::Kind::GameTime, s.clock().gameTime + seconds, h);
  }
  void await_resume() noexcept { wait.id = 0; }
};

struct UntilAwaiter {
  std::function<bool()> pred;
  detail::ParkedWait wait;
  explicit UntilAwaiter(std::function<bool()> p) : pred(std::move(p)), wait(&detail::CurrentScheduler()) {}
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<> h) { wait.id = wait.scheduler->Park(Scheduler::Kind::Until, 0, h, &pred); }
  void await_resume() noexcept { wait.id = 0; }
};

inline DelayAwaiter Delay(int milliseconds) { return DelayAwaiter(milliseconds); }
inline NextFrameAwaiter NextFrame() { return NextFrameAwaiter(); }
// Game-time wait of a routine. Unlike Delay it always suspends, at least to the next
// continuation phase, as a routine's "wait for seconds" does.
inline GameDelayAwaiter WaitSeconds(float seconds) { return GameDelayAwaiter(seconds); }
inline UntilAwaiter WaitUntil(std::function<bool()> pred) { return UntilAwaiter(std::move(pred)); }

}  // namespace rd
