#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <stop_token>

#include "app/runtime/Clock.h"
#include "app/runtime/Executor.h"
#include "app/runtime/TaskContext.h"

namespace tallyvane::rt {

// `co_await rt::sleep(Clock::continuous, 15s);` waits on the task's executor until the clock has
// moved on by `duration`; `co_await rt::sleepUntil(Clock::wall, midnight);` until it reads
// `deadline`. Throws Cancelled when the task is stopped before or during the wait (at once, not
// at the deadline). A destroyed sleeper leaves no timer armed.
class SleepAwaiter {
 public:
  using RuntimeAwaitableTag = void;

  SleepAwaiter(Clock clock, std::optional<Duration> duration, TimePoint deadline)
      : clock_(clock), duration_(duration), deadline_(deadline) {}
  SleepAwaiter(SleepAwaiter&&) = default;
  SleepAwaiter& operator=(SleepAwaiter&&) = delete;
  ~SleepAwaiter();

  bool await_ready() const noexcept { return false; }
  template <detail::RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    return suspend(handle.promise().context(), handle);
  }
  void await_resume();

 private:
  bool suspend(const TaskContext& context, std::coroutine_handle<> handle);
  void disarm();

  Clock clock_;
  std::optional<Duration> duration_;
  TimePoint deadline_;
  Executor* executor_ = nullptr;
  std::stop_token stop_;
  Executor::TimerId timer_ = 0;
  std::shared_ptr<detail::ResumeSlot> slot_;
  std::unique_ptr<std::stop_callback<detail::WakeOnStop>> onStop_;
};

inline SleepAwaiter sleep(Clock clock, Duration duration) {
  return SleepAwaiter(clock, duration, {});
}
inline SleepAwaiter sleepUntil(Clock clock, TimePoint deadline) {
  return SleepAwaiter(clock, std::nullopt, deadline);
}

}  // namespace tallyvane::rt
