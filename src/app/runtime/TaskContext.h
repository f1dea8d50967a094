#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <vector>

namespace tallyvane::rt {

class Executor;
class TaskScope;

namespace detail {
struct RootState;
}

// What every frame of a task shares with the task it was awaited from: the executor it resumes
// on, the stop token that cancels it, and the spawned task (root) it belongs to. Copied from the
// awaiting frame into each child, so controller code never passes these by hand.
struct TaskContext {
  Executor* executor = nullptr;
  std::stop_token stop;
  detail::RootState* root = nullptr;
};

namespace detail {

// A promise of this runtime: it can hand its context to the awaitables it awaits.
template <class P>
concept RuntimePromise = requires(P& promise) {
  { promise.context() } -> std::same_as<TaskContext&>;
};

// An awaitable of this runtime. Runtime promises accept nothing else, so a QFuture, a QCoro task
// or a foreign awaiter cannot slip in and resume a frame outside the runtime's rules.
template <class A>
concept RuntimeAwaitable = requires {
  typename std::remove_cvref_t<A>::RuntimeAwaitableTag;
};

// Where a suspended frame waits to be resumed. Lives on the executor thread only: the awaiter
// fills it when it suspends and clears it when it is destroyed, so work that arrives late (a
// timer, a pool result, a signal) finds nothing to resume.
struct ResumeSlot {
  std::shared_ptr<RootState> root;
  std::coroutine_handle<> handle;

  // Resumes the waiting frame once, if it still waits. Executor thread only.
  void resume();
};

// One spawned task: its frame, its stop source and how it ended. Shared by the scope that owns
// the frame, the handles given out and the resume slots of its frames.
struct RootState : std::enable_shared_from_this<RootState> {
  explicit RootState(Executor& anExecutor) : executor(&anExecutor) {}

  Executor* executor;
  std::stop_source stop;
  std::coroutine_handle<> frame;
  TaskScope* scope = nullptr;
  int running = 0;        // resumptions of this task on the stack right now
  bool orphaned = false;  // its scope died while it ran: destroy the frame at its next suspension
  bool ended = false;     // the frame is gone: finished, failed, or destroyed with its scope
  std::exception_ptr error;
  std::vector<std::shared_ptr<ResumeSlot>> waiters;
};

// Resumes `handle`, a frame of `root`'s task, and settles the task afterwards: a finished task's
// frame is destroyed and its waiters are woken; an orphaned task's frame is destroyed at the
// suspension it reached. Every resumption of a suspended task goes through here.
void resumeRoot(const std::shared_ptr<RootState>& root, std::coroutine_handle<> handle);

// True when the awaiting task's owner is gone: the awaiter must suspend and arm nothing, and the
// frame is destroyed as soon as the current resumption returns. No catch block or guard of the
// task then runs against a dead owner.
inline bool abandoned(const TaskContext& context) {
  return context.root != nullptr && context.root->orphaned;
}

// A slot for the frame `handle` of the task `context` belongs to.
std::shared_ptr<ResumeSlot> makeSlot(const TaskContext& context, std::coroutine_handle<> handle);

// Posts a resumption of `slot` to `executor`: safe from any thread.
void postResume(Executor& executor, std::shared_ptr<ResumeSlot> slot);

// A stop callback that wakes a suspended frame on its executor: the frame then sees the request
// and throws Cancelled. Runs on whichever thread requests the stop.
struct WakeOnStop {
  Executor* executor;
  std::shared_ptr<ResumeSlot> slot;
  void operator()() noexcept;
};

}  // namespace detail
}  // namespace tallyvane::rt
