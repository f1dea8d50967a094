#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <stop_token>

#include "app/runtime/Executor.h"
#include "app/runtime/TaskContext.h"
#include "evidence/PermissionAccessCheck.h"

namespace tallyvane {

// Waits for the shared access check on the task's executor:
//
//   co_await AccessCheckAwaiter(check);   // throws the check's error, TimedOut or Cancelled
//
// Three things race for the waiting caller, and the check's bookkeeping resumes it exactly once
// with whichever comes first: the check's completion, the caller's own time-out on the continuous
// clock (the check's `timeout()` after the call) and the caller's cancellation, which releases it
// alone while the check goes on for the others. A caller already stopped fails at once and starts
// nothing. A destroyed waiter leaves no timer armed and is resumed by nobody.
class AccessCheckAwaiter {
 public:
  using RuntimeAwaitableTag = void;

  explicit AccessCheckAwaiter(std::shared_ptr<PermissionAccessCheck> check) : check_(std::move(check)) {}
  AccessCheckAwaiter(AccessCheckAwaiter&&) = default;
  AccessCheckAwaiter& operator=(AccessCheckAwaiter&&) = delete;
  ~AccessCheckAwaiter();

  bool await_ready() const noexcept { return false; }
  template <rt::detail::RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    return suspend(handle.promise().context(), handle);
  }
  void await_resume();

 private:
  // What the check's resume callback fills; shared so a callback that outlives the awaiter
  // touches nothing of it.
  struct Wait {
    std::shared_ptr<rt::detail::ResumeSlot> slot;
    PermissionAccessCheck::Outcome outcome;
  };
  // Hands the caller's cancellation to the executor's thread, where the check lives.
  struct CancelWaiter {
    rt::Executor* executor;
    std::weak_ptr<PermissionAccessCheck> check;
    PermissionAccessCheck::WaiterId waiter;
    void operator()() noexcept;
  };

  bool suspend(const rt::TaskContext& context, std::coroutine_handle<> handle);
  void disarm();

  std::shared_ptr<PermissionAccessCheck> check_;
  rt::Executor* executor_ = nullptr;
  bool cancelledAtOnce_ = false;
  std::shared_ptr<Wait> wait_;
  std::optional<PermissionAccessCheck::WaiterId> waiter_;
  rt::Executor::TimerId timer_ = 0;
  std::unique_ptr<std::stop_callback<CancelWaiter>> onStop_;
};

}  // namespace tallyvane
