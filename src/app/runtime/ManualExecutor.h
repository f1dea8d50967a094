#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "app/runtime/Executor.h"
#include "app/runtime/ThreadChecker.h"

namespace tallyvane::rt {

// An executor for tests: nothing runs until the test says so, and the three clocks are virtual.
//
//   rt::ManualExecutor executor;
//   scope.spawn(...);
//   executor.runUntilIdle();                  // the tasks run until they wait
//   executor.advance(15s);                    // time passes; sleepers wake at their deadlines
//   executor.suspendFor(1h);                  // the machine sleeps: wall and continuous move on
//   executor.runUntil([&] { return done; });  // wait for posts that real threads make
//
// The clocks start at 1000 s (monotonic and continuous) and at `wallStart` (wall). post() is safe
// from any thread; everything else belongs to the test's thread.
class ManualExecutor final : public Executor {
 public:
  // 2026-01-05T09:00:00Z, a Monday morning.
  static constexpr TimePoint defaultWallStart = std::chrono::seconds(1767603600);

  explicit ManualExecutor(TimePoint wallStart = defaultWallStart);
  ManualExecutor(const ManualExecutor&) = delete;
  ManualExecutor& operator=(const ManualExecutor&) = delete;
  ~ManualExecutor() override;

  void post(Work work) override;
  TimerId postAt(Clock clock, TimePoint deadline, Work work) override;
  void cancel(TimerId id) override;
  TimePoint now(Clock clock) const override;
  // The thread that made the executor: the test's.
  bool runsOnCurrentThread() const override;

  // Runs posted work and work that is due, including work they post, until none is left. Time
  // stands still. Gives the number of pieces run.
  std::size_t runUntilIdle();
  // Lets `duration` pass on all three clocks. Armed work fires in deadline order, each piece with
  // the clocks reading exactly its deadline, and the posts it makes run before the next fires.
  void advance(Duration duration);
  // The machine sleeps for `duration`: wall and continuous time move on, monotonic time stands
  // still. Work that became due on those clocks runs at the wake time (the clocks then read it).
  void suspendFor(Duration duration);
  // Sets the wall clock (a clock change): due wall work runs, then the wall-clock change handler.
  void setWallTime(TimePoint wall);
  // Runs work until `done()` holds, waiting for posts from other threads. False once `quiet` of
  // real time passed with nothing to run: the awaited work never came, a hang. The limit restarts
  // whenever work ran, so a slow or loaded machine that keeps making progress never runs out.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds quiet = std::chrono::minutes(2));

  // Armed work not yet run or cancelled.
  std::size_t armedCount() const noexcept { return timers_.size(); }
  // Posted work not yet run.
  std::size_t postedCount() const;

 private:
  struct Timer {
    Clock clock;
    TimePoint deadline;
    Work work;
  };

  bool runOnePost();
  // The armed timer that is due first, by time left on its clock (then arming order).
  std::map<TimerId, Timer>::iterator nextTimer();
  Duration timeLeft(const Timer& timer) const;
  void moveClocks(Duration monotonic, Duration continuous, Duration wall);

  const std::thread::id thread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Work> posts_;
  std::map<TimerId, Timer> timers_;
  TimerId nextTimer_ = 1;
  std::atomic<std::int64_t> wall_;
  std::atomic<std::int64_t> monotonic_;
  std::atomic<std::int64_t> continuous_;
  [[no_unique_address]] ThreadChecker ownThread_{*this};
};

}  // namespace tallyvane::rt
