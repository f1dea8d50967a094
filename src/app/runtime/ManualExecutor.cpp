#include "app/runtime/ManualExecutor.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tallyvane::rt {

namespace {
constexpr std::int64_t initialUptime = std::chrono::nanoseconds(std::chrono::seconds(1000)).count();
}  // namespace

ManualExecutor::ManualExecutor(TimePoint wallStart)
    : wall_(wallStart.count()), monotonic_(initialUptime), continuous_(initialUptime) {}

ManualExecutor::~ManualExecutor() = default;

void ManualExecutor::post(Work work) {
  {
    const std::lock_guard lock(mutex_);
    posts_.push_back(std::move(work));
  }
  posted_.notify_all();
}

Executor::TimerId ManualExecutor::postAt(Clock clock, TimePoint deadline, Work work) {
  ownThread_.check();
  const TimerId id = nextTimer_++;
  timers_.emplace(id, Timer{clock, deadline, std::move(work)});
  return id;
}

void ManualExecutor::cancel(TimerId id) {
  ownThread_.check();
  timers_.erase(id);
}

bool ManualExecutor::runsOnCurrentThread() const {
  return std::this_thread::get_id() == thread_;
}

TimePoint ManualExecutor::now(Clock clock) const {
  switch (clock) {
    case Clock::wall:
      return TimePoint(wall_.load());
    case Clock::monotonic:
      return TimePoint(monotonic_.load());
    case Clock::continuous:
      return TimePoint(continuous_.load());
  }
  return {};
}

std::size_t ManualExecutor::postedCount() const {
  const std::lock_guard lock(mutex_);
  return posts_.size();
}

bool ManualExecutor::runOnePost() {
  Work work;
  {
    const std::lock_guard lock(mutex_);
    if (posts_.empty())
      return false;
    work = std::move(posts_.front());
    posts_.pop_front();
  }
  work();
  return true;
}

Duration ManualExecutor::timeLeft(const Timer& timer) const {
  return timer.deadline - now(timer.clock);
}

std::map<Executor::TimerId, ManualExecutor::Timer>::iterator ManualExecutor::nextTimer() {
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    // Ids grow with arming order, so the first of equal time left wins.
    if (best == timers_.end() || timeLeft(it->second) < timeLeft(best->second))
      best = it;
  }
  return best;
}

std::size_t ManualExecutor::runUntilIdle() {
  std::size_t ran = 0;
  for (;;) {
    if (runOnePost()) {
      ++ran;
      continue;
    }
    auto due = nextTimer();
    if (due == timers_.end() || timeLeft(due->second) > Duration::zero())
      return ran;
    Work work = std::move(due->second.work);
    timers_.erase(due);
    work();
    ++ran;
  }
}

void ManualExecutor::moveClocks(Duration monotonic, Duration continuous, Duration wall) {
  monotonic_ += monotonic.count();
  continuous_ += continuous.count();
  wall_ += wall.count();
}

void ManualExecutor::advance(Duration duration) {
  Duration left = duration;
  for (;;) {
    runUntilIdle();
    auto due = nextTimer();
    if (due == timers_.end())
      break;
    const Duration step = std::max(timeLeft(due->second), Duration::zero());
    if (step > left)
      break;
    moveClocks(step, step, step);
    left -= step;
    Work work = std::move(due->second.work);
    timers_.erase(due);
    work();
  }
  moveClocks(left, left, left);
  runUntilIdle();
}

void ManualExecutor::suspendFor(Duration duration) {
  runUntilIdle();
  moveClocks(Duration::zero(), duration, duration);
  runUntilIdle();
}

void ManualExecutor::setWallTime(TimePoint wall) {
  runUntilIdle();
  wall_ = wall.count();
  runUntilIdle();
  notifyWallClockChanged();
  runUntilIdle();
}

bool ManualExecutor::runUntil(const std::function<bool()>& done, std::chrono::milliseconds quiet) {
  auto giveUp = std::chrono::steady_clock::now() + quiet;
  for (;;) {
    if (runUntilIdle() > 0)
      giveUp = std::chrono::steady_clock::now() + quiet;
    if (done())
      return true;
    if (std::chrono::steady_clock::now() >= giveUp)
      return false;
    // Threads may also change what `done` reads without posting: look again every millisecond.
    std::unique_lock lock(mutex_);
    posted_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !posts_.empty(); });
  }
}

}  // namespace tallyvane::rt
