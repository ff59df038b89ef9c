#pragma once
// Eager asynchronous tasks on C++20 coroutines.
//
// Contract:
// - Eager: calling a Task-returning function runs its body synchronously up to the first
//   wait that is not already satisfied. A chain of waits that all complete at once finishes
//   before the caller's next line.
// - co_await on a finished task continues at once, on the same call stack, and yields its
//   value or rethrows its failure.
// - A Task may be awaited once. Dropping a Task that has not finished detaches it: it runs
//   on by itself and frees itself at the end; if it then fails, the failure goes to the
//   error log. Dropping a finished, failed Task that nobody awaited logs the failure too.
// - Dropping the Task of a coroutine that is itself being awaited (its awaiting frame is
//   being destroyed, e.g. a routine stopped by its owner) cancels it: cancellation runs
//   inward through the whole chain of awaits, and the pending wait at its end deregisters.
// - Stopping (Cancel, used by the owners of routines and adopted tasks) never frees a frame
//   that is executing. A parked chain is freed at once. A chain with an executing frame (a
//   routine that deactivates its own behaviour, directly or from a task it awaits) is
//   marked; it runs on to the next wait or the end of that frame, which frees the whole
//   chain instead of parking, without resuming anything. Until then the frame owns
//   itself: the owner has already let go of it.
// - Continuations run on the main thread inside the frame loop (see Scheduler).

#include <coroutine>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace rd {

template <class T = void>
class Task;

namespace detail {

void LogUnobservedFailure(const std::exception_ptr& e);
// Frames that run on with no Task object are tracked so a world that shuts down can free
// them (they would otherwise leak while parked on a wait that never comes).
void TrackDetached(std::coroutine_handle<> h);
void UntrackDetached(std::coroutine_handle<> h);

struct PromiseBase;
// True while some frame of the chain that starts at `p` (p, the task it awaits, the one that
// one awaits...) is executing rather than parked.
bool ChainRunning(const PromiseBase& p) noexcept;
// Called by a frame of a chain as it parks or ends. If that frame or a frame awaiting it
// (directly or not) was stopped while the chain was running, frees the outermost stopped
// one (and with it the frames it awaits) and returns true: the frame must not be touched.
bool FreeIfStopped(PromiseBase& p) noexcept;

struct PromiseBase {
  std::coroutine_handle<> self;
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  // The chain of awaits, for stopping: the frame awaiting this one and the task this one
  // awaits (both Task frames; null otherwise).
  PromiseBase* outer = nullptr;
  PromiseBase* inner = nullptr;
  bool suspended = false;  // parked at a wait or at its end; false while executing
  bool cancelled = false;  // stopped while running: freed by FreeIfStopped
  bool detached = false;
  bool observed = false;
  bool report_at_end = false;  // an owner holds the task only to cancel it

  std::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  // Every co_await of a task passes through here, so the frame knows when it parks and
  // when it runs again: stopping must never free a frame that is executing.
  template <class A>
  struct Tracked {
    A inner;
    PromiseBase* promise;
    bool await_ready() { return inner.await_ready(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) {
      PromiseBase* p = promise;
      p->suspended = true;
      using R = decltype(inner.await_suspend(h));
      if constexpr (std::is_void_v<R>) {
        inner.await_suspend(h);
        FreeIfStopped(*p);
        return std::noop_coroutine();
      } else if constexpr (std::is_same_v<R, bool>) {
        const bool parked = inner.await_suspend(h);
        if (FreeIfStopped(*p)) return std::noop_coroutine();
        if (parked) return std::noop_coroutine();
        p->suspended = false;
        return h;
      } else {
        std::coroutine_handle<> next = inner.await_suspend(h);
        if (FreeIfStopped(*p)) return next == h ? std::noop_coroutine() : next;
        return next;
      }
    }
    decltype(auto) await_resume() {
      promise->suspended = false;
      return inner.await_resume();
    }
  };
  template <class E>
  auto await_transform(E&& e) {
    if constexpr (requires { std::forward<E>(e).operator co_await(); }) {
      using A = decltype(std::forward<E>(e).operator co_await());
      return Tracked<A>{std::forward<E>(e).operator co_await(), this};
    } else {
      return Tracked<E&&>{std::forward<E>(e), this};
    }
  }

  template <class P>
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase& p = h.promise();
      p.suspended = true;
      if (p.report_at_end && p.error && !p.observed) {
        p.observed = true;
        LogUnobservedFailure(p.error);
      }
      if (FreeIfStopped(p)) return std::noop_coroutine();
      if (p.continuation) return p.continuation;
      if (p.detached) {
        if (p.error) LogUnobservedFailure(p.error);
        UntrackDetached(h);
        h.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  FinalAwaiter<Promise> final_suspend() noexcept { return {}; }
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  FinalAwaiter<Promise> final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Release();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Release(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  bool failed() const { return h_ && h_.done() && h_.promise().error; }
  std::exception_ptr error() const { return h_ && h_.done() ? h_.promise().error : nullptr; }
  // Message of a failed task's error, for logs and tests; empty if none.
  std::string ErrorMessage() const;

  // Stops a pending coroutine chain without running it further. Used by owners (routines
  // of a component, tasks adopted by a behaviour) when they go away. A parked chain is freed
  // at once. A chain that is executing (it stops itself, directly or from a frame it
  // awaits) is marked and runs on to its next wait or its end, where it frees itself.
  void Cancel() {
    if (!h_) return;
    if (!h_.done() && detail::ChainRunning(h_.promise()))
      h_.promise().cancelled = true;
    else
      h_.destroy();
    h_ = {};
  }

  // For owners that keep a task only to cancel it: a failure is logged as soon as the
  // task ends instead of when the Task is dropped.
  void ReportFailureWhenDone() {
    if (h_) h_.promise().report_at_end = true;
  }

  // Marks the failure as seen without rethrowing (a caller that checked failed()).
  void Observe() {
    if (h_) h_.promise().observed = true;
  }

  auto operator co_await() && noexcept { return Awaiter{h_}; }
  auto operator co_await() & noexcept { return Awaiter{h_}; }

  // The result of a finished task (rethrows its failure).
  decltype(auto) Get() {
    auto& p = h_.promise();
    p.observed = true;
    if (p.error) std::rethrow_exception(p.error);
    if constexpr (!std::is_void_v<T>) return *p.value;
  }

 private:
  struct Awaiter {
    Handle h;
    bool await_ready() const noexcept { return !h || h.done(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> parent) noexcept {
      auto& p = h.promise();
      p.continuation = parent;
      if constexpr (std::is_base_of_v<detail::PromiseBase, P>) {
        p.outer = &parent.promise();
        parent.promise().inner = &p;
      }
    }
    decltype(auto) await_resume() {
      auto& p = h.promise();
      p.observed = true;
      p.continuation = {};
      if (p.outer) p.outer->inner = nullptr;
      p.outer = nullptr;
      if (p.error) std::rethrow_exception(p.error);
      if constexpr (!std::is_void_v<T>) return std::move(*p.value);
    }
  };

  void Release() {
    if (!h_) return;
    auto& p = h_.promise();
    if (h_.done()) {
      if (p.error && !p.observed) detail::LogUnobservedFailure(p.error);
      h_.destroy();
    } else if (p.continuation) {
      // The awaiting frame is being destroyed: cancel inward.
      h_.destroy();
    } else {
      p.detached = true;
      detail::TrackDetached(h_);
    }
    h_ = {};
  }

  Handle h_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
  auto h = std::coroutine_handle<Promise<T>>::from_promise(*this);
  self = h;
  return Task<T>(h);
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  auto h = std::coroutine_handle<Promise<void>>::from_promise(*this);
  self = h;
  return Task<void>(h);
}
std::string DescribeError(const std::exception_ptr& e);
}  // namespace detail

template <class T>
std::string Task<T>::ErrorMessage() const {
  return detail::DescribeError(error());
}

// A task that has already completed; for operations that finish at once.
inline Task<void> CompletedTask() { co_return; }

}  // namespace rd
