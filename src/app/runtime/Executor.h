#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "app/runtime/Clock.h"
#include "foundation/Date.h"

namespace tallyvane::rt {

// Runs work on one thread (the main thread in the application), one piece per turn.
//
//   executor.post([] { ... });                                  // next turn; from any thread
//   auto id = executor.postAt(Clock::monotonic, executor.now(Clock::monotonic) + 2s, work);
//   executor.cancel(id);                                        // the work never runs
//
// Tasks rarely touch an executor directly: they inherit it from whoever spawned them and use
// sleep(), runBlocking() and the other awaitables.
class Executor {
 public:
  using Work = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~Executor() = default;

  // Queues `work` for a later turn. Safe from any thread; posts run in the order they were made.
  virtual void post(Work work) = 0;
  // Runs `work` on the executor's thread once `clock` reads `deadline` or later. Executor thread
  // only. Works due at the same time run in deadline order, then in the order they were armed.
  virtual TimerId postAt(Clock clock, TimePoint deadline, Work work) = 0;
  // Drops armed work that has not run yet; an unknown or spent id is ignored. Executor thread only.
  virtual void cancel(TimerId id) = 0;
  // The clock's current reading. Safe from any thread.
  virtual TimePoint now(Clock clock) const = 0;
  // Whether the calling thread is the executor's own, where its "executor thread only" calls and
  // the controllers on it belong (see ThreadChecker).
  virtual bool runsOnCurrentThread() const = 0;

  // Called on the executor's thread after the wall clock was set (a jump of any size, either
  // way). Armed wall deadlines are re-checked against the new time before this runs. One handler;
  // setting another replaces it.
  void setWallClockChangeHandler(std::function<void()> handler);

 protected:
  void notifyWallClockChanged();

 private:
  std::function<void()> wallClockChanged_;
};

// The executor's wall clock as a Date: what a controller passes to the core as "now", so that tests
// on a ManualExecutor control it too.
inline Date wallDate(const Executor& executor) {
  const auto nanoseconds = executor.now(Clock::wall).count();
  return Date::fromUnix(static_cast<double>(nanoseconds) / 1e9);
}

}  // namespace tallyvane::rt
