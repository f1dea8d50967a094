#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <utility>

#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"

namespace tallyvane::rt {

// A place for at most one running task of a kind (a controller's worker): it starts one only when
// none runs, and empties itself when that task ends, however it ends.
//
//   rt::TaskSlot classifier_{tasks_};
//   classifier_.start([this]() -> rt::Task<> { co_await classifyAll(); });  // false while one runs
//   classifier_.cancel();
//   co_await classifier_.finished();  // the running task's end, if any
//
// `start(task, then)` runs `then()` when the task has ended, returned or failed, with the slot
// already empty (so `then` may start the next run); not when the task is destroyed with its scope.
//
// The slot must outlive its scope's tasks: declare it before the scope. Executor thread only.
class TaskSlot {
 public:
  explicit TaskSlot(TaskScope& scope) : scope_(&scope) {}
  TaskSlot(const TaskSlot&) = delete;
  TaskSlot& operator=(const TaskSlot&) = delete;

  // Starts `makeTask()` in the scope unless a task of this slot is running; true when it started.
  template <class F>
  requires std::invocable<F&> && isTask<std::invoke_result_t<F&>>
  bool start(F makeTask, std::function<void()> then = {}) {
    if (running())
      return false;
    const std::uint64_t run = ++runs_;
    handle_ = scope_->spawn(
        [this, run, makeTask = std::move(makeTask), then = std::move(then)]() mutable -> Task<> {
          try {
            co_await std::invoke(makeTask);
          } catch (...) {
            endRun(run, then);
            throw;
          }
          endRun(run, then);
        });
    return true;
  }

  // A task of this slot has started and not ended yet.
  bool running() const noexcept { return static_cast<bool>(handle_) && !handle_.done(); }
  explicit operator bool() const noexcept { return running(); }
  // Requests the running task's stop; it ends (and empties the slot) at its next await.
  void cancel() const { handle_.cancel(); }
  // Waits for the end of the task running now (none: at once); its error is not rethrown.
  Task<> finished() const;
  // The running task (empty when none runs).
  const TaskHandle& handle() const noexcept { return handle_; }

 private:
  void endRun(std::uint64_t run, const std::function<void()>& then) {
    // A task started after this one owns the slot now.
    if (run == runs_)
      handle_ = TaskHandle();
    if (then)
      then();
  }

  TaskScope* scope_;
  TaskHandle handle_;
  std::uint64_t runs_ = 0;
};

}  // namespace tallyvane::rt
