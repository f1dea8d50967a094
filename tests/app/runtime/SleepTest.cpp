#include "app/runtime/Sleep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runtime/ManualExecutor.h"
#include "app/runtime/TaskScope.h"
#include "foundation/Cancelled.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using rt::Clock;
using rt::Task;
using rt::TimePoint;

// Seconds since the manual executor's start on each clock.
struct Reading {
  long wall;
  long monotonic;
  long continuous;
  bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& reading, std::ostream* out) {
  *out << "{wall " << reading.wall << ", monotonic " << reading.monotonic << ", continuous "
       << reading.continuous << "}";
}

Reading read(const rt::ManualExecutor& executor) {
  const rt::ManualExecutor fresh;
  auto seconds = [&](Clock clock) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(executor.now(clock) - fresh.now(clock)).count());
  };
  return {seconds(Clock::wall), seconds(Clock::monotonic), seconds(Clock::continuous)};
}

TEST(SleepTest, AWorkThenSleepLoopTicksAtExactTimesOnEachClockAcrossASuspend) {
  struct Case {
    Clock clock;
    std::vector<Reading> ticks;
  };
  // Timeline: start, 20 s awake, a 100 s suspend, 20 s awake.
  const Case cases[] = {
      // Stops while asleep: the tick due at 30 s comes 15 s of awake time after the one at 15 s.
      {Clock::monotonic, {{0, 0, 0}, {15, 15, 15}, {130, 30, 130}}},
      // Keeps counting: the tick due at 30 s comes at the wake (120 s), the next 15 s later.
      {Clock::continuous, {{0, 0, 0}, {15, 15, 15}, {120, 20, 120}, {135, 35, 135}}},
      {Clock::wall, {{0, 0, 0}, {15, 15, 15}, {120, 20, 120}, {135, 35, 135}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.clock));
    rt::ManualExecutor executor;
    rt::TaskScope scope(executor);
    std::vector<Reading> ticks;
    scope.spawn([&, clock = test.clock]() -> Task<> {
      for (;;) {
        ticks.push_back(read(executor));
        co_await rt::sleep(clock, 15s);
      }
    });
    executor.runUntilIdle();
    executor.advance(20s);
    executor.suspendFor(100s);
    executor.advance(20s);
    EXPECT_EQ(ticks, test.ticks);
    EXPECT_EQ(executor.armedCount(), 1u);
  }
}

TEST(SleepTest, SleepersOnDifferentClocksWakeInDeadlineOrderEachAtItsDeadline) {
  rt::ManualExecutor executor;
  rt::TaskScope scope(executor);
  std::vector<std::pair<std::string, Reading>> wakes;
  auto sleeper = [&](std::string name, Clock clock, rt::Duration duration) {
    scope.spawn([&, name, clock, duration]() -> Task<> {
      co_await rt::sleep(clock, duration);
      wakes.emplace_back(name, read(executor));
    });
  };
  sleeper("continuous 9", Clock::continuous, 9s);
  sleeper("monotonic 3", Clock::monotonic, 3s);
  sleeper("wall 6", Clock::wall, 6s);
  sleeper("monotonic 6", Clock::monotonic, 6s);
  executor.runUntilIdle();
  executor.advance(10s);
  const std::vector<std::pair<std::string, Reading>> expected{{"monotonic 3", {3, 3, 3}},
                                                              {"wall 6", {6, 6, 6}},
                                                              {"monotonic 6", {6, 6, 6}},
                                                              {"continuous 9", {9, 9, 9}}};
  EXPECT_EQ(wakes, expected);
  EXPECT_EQ(read(executor), (Reading{10, 10, 10}));
  EXPECT_EQ(executor.armedCount(), 0u);
}

TEST(SleepTest, SettingTheWallClockWakesWallSleepersThatBecameDueAndReportsTheChange) {
  rt::ManualExecutor executor;
  rt::TaskScope scope(executor);
  std::vector<std::string> events;
  executor.setWallClockChangeHandler([&] { events.push_back("clock changed"); });
  const TimePoint start = executor.now(Clock::wall);
  scope.spawn([&]() -> Task<> {
    co_await rt::sleepUntil(Clock::wall, start + 1h);
    events.push_back("wall deadline");
  });
  scope.spawn([&]() -> Task<> {
    co_await rt::sleep(Clock::monotonic, 1h);
    events.push_back("monotonic deadline");
  });
  executor.runUntilIdle();
  executor.setWallTime(start - 1h);  // back: nothing is due
  EXPECT_EQ(events, std::vector<std::string>{"clock changed"});
  executor.setWallTime(start + 2h);  // forward past the deadline
  EXPECT_EQ(events, (std::vector<std::string>{"clock changed", "wall deadline", "clock changed"}));
}

TEST(SleepTest, TheWallClockReadsAsADateForTheCore) {
  rt::ManualExecutor executor(std::chrono::seconds(978307200 + 86400));  // 2001-01-02T00:00:00Z
  EXPECT_EQ(rt::wallDate(executor), Date(86400));
  executor.advance(1500ms);
  EXPECT_EQ(rt::wallDate(executor), Date(86401.5));
}

TEST(SleepTest, AStoppedSleepThrowsAtOnceAndLeavesNoTimer) {
  testing::TaskRunner runner;
  bool caught = false;
  auto& outcome = runner.start([&]() -> Task<> {
    try {
      co_await rt::sleep(Clock::continuous, 1h);
    } catch (const Cancelled&) {
      caught = true;
    }
    co_await rt::sleep(Clock::continuous, 1h);  // already stopped: throws before arming
  });
  runner.executor.runUntilIdle();
  EXPECT_EQ(runner.executor.armedCount(), 1u);
  outcome.handle.cancel();
  runner.executor.runUntilIdle();
  EXPECT_TRUE(caught);
  EXPECT_TRUE(testing::holds<Cancelled>(outcome.error));
  EXPECT_EQ(runner.executor.armedCount(), 0u);
}

}  // namespace
}  // namespace tallyvane
