#include "app/runtime/TaskSlot.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/runtime/ManualExecutor.h"
#include "app/runtime/Sleep.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using rt::Clock;
using rt::Task;
using testing::TaskRunner;

// A worker that sleeps `seconds` and then ends as `how` says.
struct Worker {
  std::vector<std::string>* events;
  std::string name;
  int seconds = 1;
  const char* how = "returns";

  Task<> operator()() const {
    events->push_back(name + " start");
    co_await rt::sleep(Clock::monotonic, std::chrono::seconds(seconds));
    if (std::string(how) == "throws")
      throw std::runtime_error("failed");
    events->push_back(name + " end");
  }
};

TEST(TaskSlotTest, StartsOnlyWhenIdleAndEmptiesItselfHoweverItsTaskEnds) {
  for (const char* how : {"returns", "throws", "is cancelled"}) {
    SCOPED_TRACE(how);
    TaskRunner runner;
    rt::TaskSlot slot(runner.scope);
    std::vector<std::string> events;
    const bool cancelled = std::string(how) == "is cancelled";
    EXPECT_TRUE(slot.start(Worker{&events, "first", 1, how}));
    EXPECT_TRUE(slot.running());
    EXPECT_FALSE(slot.start(Worker{&events, "second"}));
    runner.executor.runUntilIdle();
    if (cancelled)
      slot.cancel();
    runner.executor.advance(1s);
    EXPECT_FALSE(slot.running());
    EXPECT_FALSE(slot.handle());
    const std::vector<std::string> expected = std::string(how) == "returns"
                                                  ? std::vector<std::string>{"first start", "first end"}
                                                  : std::vector<std::string>{"first start"};
    EXPECT_EQ(events, expected);

    // Idle again: the next start runs.
    EXPECT_TRUE(slot.start(Worker{&events, "third", 1}));
    runner.executor.advance(1s);
    EXPECT_EQ(events.back(), "third end");
    EXPECT_FALSE(slot.running());
  }
}

TEST(TaskSlotTest, AWaiterResumesAtTheEndOfTheRunningTaskOnly) {
  TaskRunner runner;
  rt::TaskSlot slot(runner.scope);
  std::vector<std::string> events;
  auto& idle = runner.start([&]() -> Task<> { co_await slot.finished(); });
  runner.executor.runUntilIdle();
  EXPECT_TRUE(idle.ended);

  slot.start(Worker{&events, "worker", 5});
  auto& waiter = runner.start([&]() -> Task<> {
    co_await slot.finished();
    events.push_back("waiter resumed");
  });
  runner.executor.advance(4s);
  EXPECT_FALSE(waiter.ended);
  slot.cancel();
  runner.executor.runUntilIdle();
  EXPECT_TRUE(waiter.ended);
  EXPECT_EQ(events, (std::vector<std::string>{"worker start", "waiter resumed"}));
}

TEST(TaskSlotTest, ACancelledTaskHoldsTheSlotUntilItHasEnded) {
  TaskRunner runner;
  rt::TaskSlot slot(runner.scope);
  std::vector<std::string> events;
  slot.start(Worker{&events, "old", 1});
  runner.executor.runUntilIdle();
  slot.cancel();
  EXPECT_FALSE(slot.start(Worker{&events, "refused"}));
  runner.executor.runUntilIdle();
  EXPECT_TRUE(slot.start(Worker{&events, "new", 3}));
  runner.executor.advance(3s);
  EXPECT_FALSE(slot.running());
  EXPECT_EQ(events, (std::vector<std::string>{"old start", "new start", "new end"}));
}

TEST(TaskSlotTest, WhatFollowsAnEndRunsWithTheSlotEmptyAndMayStartTheNextRun) {
  for (const char* how : {"returns", "throws", "is cancelled"}) {
    SCOPED_TRACE(how);
    TaskRunner runner;
    rt::TaskSlot slot(runner.scope);
    std::vector<std::string> events;
    int ends = 0;
    const auto then = [&] {
      ++ends;
      events.push_back(slot.running() ? "then: slot busy" : "then: slot empty");
      if (ends == 1) {
        EXPECT_TRUE(slot.start(Worker{&events, "next"}));
      }
    };
    slot.start(Worker{&events, "first", 1, how}, then);
    runner.executor.runUntilIdle();
    if (std::string(how) == "is cancelled")
      slot.cancel();
    runner.executor.advance(1s);
    runner.executor.advance(1s);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(events.at(events.size() - 3), "then: slot empty");
    EXPECT_EQ(events.back(), "next end");
  }
}

}  // namespace
}  // namespace tallyvane
