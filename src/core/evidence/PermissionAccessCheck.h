#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tallyvane {

// One check that many callers wait for: the underlying check runs at most once at a time, every
// caller waiting when it completes gets its outcome, and a caller whose own time-out passes first
// is released alone while the check goes on.
//
// The class holds the bookkeeping only; whoever drives it supplies the waiting: it calls `enter`
// for each caller, `timeOut` when that caller's timer fires and `cancel` when that caller is
// cancelled, all on the owning thread. Each caller's `Resume` is called exactly once, by
// whichever of completion, time-out and cancellation comes first.
class PermissionAccessCheck {
 public:
  // A caller's time-out passed before the check completed.
  class TimedOut : public std::exception {
   public:
    const char* what() const noexcept override { return "access check timed out"; }
  };

  // Empty on success, the check's error otherwise.
  using Outcome = std::exception_ptr;
  // Handed to `start`; may be called from any thread and must be called exactly once.
  using Completion = std::function<void(Outcome)>;
  // Begins the underlying check; called on the owning thread, must not block.
  using Start = std::function<void(Completion)>;
  // Runs a function later on the owning thread; callable from any thread.
  using Post = std::function<void(std::function<void()>)>;
  using Resume = std::function<void(Outcome)>;
  using WaiterId = std::uint64_t;

  PermissionAccessCheck(std::chrono::duration<double> timeout, Start start, Post post);
  ~PermissionAccessCheck();
  PermissionAccessCheck(const PermissionAccessCheck&) = delete;
  PermissionAccessCheck& operator=(const PermissionAccessCheck&) = delete;

  std::chrono::duration<double> timeout() const { return timeout_; }

  // Registers a caller and starts the check when none runs. A caller that is already cancelled
  // is resumed at once with `Cancelled`, is not registered and starts nothing: nothing returned.
  // The driver arms the caller's timer for `timeout()` after a registration.
  std::optional<WaiterId> enter(Resume resume, bool alreadyCancelled = false);

  // The caller's timer fired: it is released with `TimedOut` unless already resumed.
  void timeOut(WaiterId waiter);

  // The caller was cancelled while it waited: it alone is released with `Cancelled`.
  void cancel(WaiterId waiter);

  // Whether the caller still waits (its timer can be disarmed once it does not).
  bool isWaiting(WaiterId waiter) const;

  bool inFlight() const;
  std::size_t waitingCount() const;

 private:
  struct State;

  std::chrono::duration<double> timeout_;
  Start start_;
  Post post_;
  std::shared_ptr<State> state_;
};

}  // namespace tallyvane
