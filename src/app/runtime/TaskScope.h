#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/runtime/Task.h"
#include "app/runtime/TaskContext.h"

namespace tallyvane::rt {

class Executor;

namespace detail {

// The frame a spawned task starts in. It holds the spawned callable, so a capturing lambda
// lives exactly as long as the task it makes.
class RootPromise : public PromiseBase {
 public:
  struct Frame {
    using promise_type = RootPromise;
    std::coroutine_handle<RootPromise> handle;
  };
  Frame get_return_object() noexcept { return {std::coroutine_handle<RootPromise>::from_promise(*this)}; }
  std::suspend_always final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  void unhandled_exception() noexcept;
};

template <class F>
RootPromise::Frame rootBody(F callable) {
  co_await std::invoke(callable);
}

// Waits for a spawned task's end. Does not react to the waiting task's own stop (a join); the
// waiter's frame can still be destroyed with its owner at any time.
class FinishedAwaiter {
 public:
  using RuntimeAwaitableTag = void;

  explicit FinishedAwaiter(std::shared_ptr<RootState> target) : target_(std::move(target)) {}
  FinishedAwaiter(FinishedAwaiter&&) = default;
  FinishedAwaiter& operator=(FinishedAwaiter&&) = delete;
  ~FinishedAwaiter();

  bool await_ready() const noexcept { return target_ == nullptr || target_->ended; }
  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    return suspend(handle.promise().context(), handle);
  }
  std::exception_ptr await_resume() const noexcept { return target_ ? target_->error : nullptr; }

 private:
  bool suspend(const TaskContext& context, std::coroutine_handle<> handle);

  std::shared_ptr<RootState> target_;
  std::shared_ptr<ResumeSlot> slot_;
};

}  // namespace detail

// A spawned task, as its starter sees it. Copyable; an empty handle (default) stands for "no
// task", which is how a controller remembers that a worker is not running.
//
//   handle.cancel();                                    // request stop; the task ends at its next await
//   std::exception_ptr failure = co_await handle.finished();  // wait for its end (no rethrow)
//   if (handle.done()) ...
class TaskHandle {
 public:
  TaskHandle() = default;

  // Requests the task's stop. Safe from any thread, any number of times.
  void cancel() const;
  // True once the task's frame is gone: it returned, failed, or was destroyed with its scope.
  // An empty handle counts as done.
  bool done() const noexcept;
  // The error the task ended with; none for success, cancellation or an unfinished task.
  std::exception_ptr error() const noexcept;
  // `co_await handle.finished()` waits for the end and gives error().
  detail::FinishedAwaiter finished() const { return detail::FinishedAwaiter(root_); }

  explicit operator bool() const noexcept { return root_ != nullptr; }
  bool operator==(const TaskHandle& other) const noexcept { return root_ == other.root_; }

 private:
  friend class TaskScope;
  explicit TaskHandle(std::shared_ptr<detail::RootState> root) : root_(std::move(root)) {}

  std::shared_ptr<detail::RootState> root_;
};

// The tasks one owner (a controller) started; a member of every controller.
//
//   class TimerController : public QObject {
//     rt::TaskScope tasks_{executor};
//     void start() { reader_ = tasks_.spawn([this]() -> rt::Task<> { co_await readLoop(); }); }
//   };
//
// spawn() moves the callable into the new task's first frame and starts it on the executor's next
// turn, never inline. When the scope is destroyed it requests stop of every unfinished task and
// destroys their frames at once (a task that is running right now, because it destroyed its own
// owner, is destroyed at its next suspension), so no task code runs after its owner is gone.
// Errors other than Cancelled that end a task go to the error handler, if one is set, and stay in
// the task's handle. Executor thread only.
class TaskScope {
 public:
  explicit TaskScope(Executor& executor);
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;
  ~TaskScope();

  template <class F>
  requires std::invocable<F&> && isTask<std::invoke_result_t<F&>> TaskHandle spawn(F callable) {
    return adopt(detail::rootBody(std::move(callable)).handle);
  }

  // Requests stop of every unfinished task; their frames stay until they end.
  void cancelAll();
  // Unfinished tasks.
  std::size_t size() const noexcept { return roots_.size(); }
  Executor& executor() const noexcept { return *executor_; }
  void setErrorHandler(std::function<void(std::exception_ptr)> handler);

 private:
  friend void detail::resumeRoot(const std::shared_ptr<detail::RootState>&, std::coroutine_handle<>);
  TaskHandle adopt(std::coroutine_handle<detail::RootPromise> frame);
  void forget(const detail::RootState* root);
  void reportError(std::exception_ptr error) const;

  Executor* executor_;
  std::vector<std::shared_ptr<detail::RootState>> roots_;
  std::function<void(std::exception_ptr)> errorHandler_;
};

}  // namespace tallyvane::rt
