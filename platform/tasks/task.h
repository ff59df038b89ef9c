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
// - Continuations run on the main thread inside the frame loop (see Scheduler).

#include <coroutine>
#include <exception>
#include <optional>
#include <string>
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

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false;
  bool observed = false;
  bool report_at_end = false;  // an owner holds the task only to cancel it

  std::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  template <class P>
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.report_at_end && p.error && !p.observed) {
        p.observed = true;
        LogUnobservedFailure(p.error);
      }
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

  // Frees a pending coroutine chain without running it further. Used by owners
  // (routines of a component, tasks adopted by a behaviour) when they go away.
  void Cancel() {
    if (h_) {
      h_.destroy();
      h_ = {};
    }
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
    void await_suspend(std::coroutine_handle<> parent) noexcept { h.promise().continuation = parent; }
    decltype(auto) await_resume() {
      auto& p = h.promise();
      p.observed = true;
      p.continuation = {};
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
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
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
