#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "app/runtime/TaskContext.h"

namespace tallyvane::rt {

template <class T = void>
class Task;

namespace detail {

// Resumes the awaiting frame when a child finishes after suspending; a child that finishes inside
// its parent's await_suspend has no continuation yet and simply returns there.
struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> handle) noexcept {
    if (auto continuation = handle.promise().continuation_)
      return continuation;
    return std::noop_coroutine();
  }
  void await_resume() const noexcept {}
};

class PromiseBase {
 public:
  TaskContext& context() noexcept { return context_; }

  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error_ = std::current_exception(); }

  // Only the runtime's awaitables may be awaited (see RuntimeAwaitable).
  // Taken by value: g++ 12 copies the operand of co_await when it is a reference.
  template <RuntimeAwaitable A>
  std::remove_cvref_t<A> await_transform(A&& awaitable) const {
    return std::forward<A>(awaitable);
  }

  TaskContext context_;
  std::coroutine_handle<> continuation_;
  std::exception_ptr error_;
};

template <class T>
class Promise : public PromiseBase {
 public:
  Task<T> get_return_object() noexcept;
  template <class U>
  void return_value(U&& value) {
    value_.emplace(std::forward<U>(value));
  }
  std::optional<T> value_;
};

template <>
class Promise<void> : public PromiseBase {
 public:
  Task<void> get_return_object() noexcept;
  void return_void() const noexcept {}
};

// Starts the child in the caller's context and runs it right here until it first suspends. A
// child that finishes at once lets the parent go on without suspending (so a million synchronous
// awaits in a row use no stack); one that suspends resumes its parent when it finishes.
template <class T>
struct TaskAwaiter {
  std::coroutine_handle<Promise<T>> child;

  bool await_ready() const noexcept { return false; }
  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> parent) {
    TaskContext& context = parent.promise().context();
    if (abandoned(context))
      return true;
    child.promise().context_ = context;
    child.resume();
    if (child.done())
      return false;
    child.promise().continuation_ = parent;
    return true;
  }
  T await_resume() {
    auto& promise = child.promise();
    if (promise.error_)
      std::rethrow_exception(promise.error_);
    if constexpr (!std::is_void_v<T>)
      return std::move(*promise.value_);
  }
};

}  // namespace detail

// An asynchronous computation of this runtime.
//
//   rt::Task<int> fetchCount() {
//     co_await rt::sleep(rt::Clock::monotonic, 2s);            // throws Cancelled when stopped
//     co_return co_await rt::runBlocking(pools.network, [](std::stop_token stop) { ... });
//   }
//   rt::Task<> tick() { const int n = co_await fetchCount(); ... }
//
// Lazy (nothing runs until it is awaited or spawned), move-only, and awaited at most once with
// `co_await std::move(task)` or `co_await makeTask()`. Exceptions propagate to the awaiter. An
// awaited task inherits its parent's executor, stop token and root. Inside a task only the
// runtime's awaitables may be awaited. Start a task that nobody awaits with TaskScope::spawn.
//
// Beware lambda coroutines: a capturing lambda's closure must outlive its coroutine, so never
// write `[x]() -> Task<> {...}()` as a temporary; pass the lambda itself to TaskScope::spawn.
template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using RuntimeAwaitableTag = void;

  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_)
        handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_)
      handle_.destroy();
  }

  detail::TaskAwaiter<T> operator co_await() && noexcept { return detail::TaskAwaiter<T>{handle_}; }

  // The frame, for the runtime's own drivers.
  std::coroutine_handle<promise_type> handle() const noexcept { return handle_; }

 private:
  friend class detail::Promise<T>;
  explicit Task(std::coroutine_handle<promise_type> handle) noexcept : handle_(handle) {}

  std::coroutine_handle<promise_type> handle_;
};

template <class T>
Task<T> detail::Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> detail::Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

template <class T>
inline constexpr bool isTask = false;
template <class T>
inline constexpr bool isTask<Task<T>> = true;

namespace detail {

// Gives the awaiting task's context without suspending.
struct ContextAwaiter {
  using RuntimeAwaitableTag = void;
  TaskContext* context = nullptr;
  bool await_ready() const noexcept { return false; }
  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) noexcept {
    context = &handle.promise().context();
    return false;
  }
  const TaskContext& await_resume() const noexcept { return *context; }
};

struct StopTokenAwaiter : ContextAwaiter {
  std::stop_token await_resume() const noexcept { return context->stop; }
};

struct ExecutorAwaiter : ContextAwaiter {
  Executor& await_resume() const noexcept { return *context->executor; }
};

struct CancellationCheck : ContextAwaiter {
  void await_resume() const;
};

}  // namespace detail

// `std::stop_token stop = co_await rt::currentStopToken();`: the running task's stop token (for a
// core call made inline, or to hand to a thread of one's own).
inline detail::StopTokenAwaiter currentStopToken() noexcept {
  return {};
}
// `Executor& executor = co_await rt::currentExecutor();`: the executor the task runs on.
inline detail::ExecutorAwaiter currentExecutor() noexcept {
  return {};
}
// `co_await rt::checkCancellation();`: throws Cancelled when the task was asked to stop.
inline detail::CancellationCheck checkCancellation() noexcept {
  return {};
}

}  // namespace tallyvane::rt
