#include "app/runtime/RunBlocking.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "app/runtime/Pools.h"
#include "app/runtime/TaskScope.h"
#include "foundation/Cancelled.h"
#include "support/app/ManualPool.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using rt::Task;
using testing::holds;
using testing::ManualPool;
using testing::TaskRunner;

TEST(RunBlockingTest, GivesTheCallsResultOrRethrowsItsErrorOnTheExecutor) {
  TaskRunner runner;
  ManualPool pool;
  auto& value = runner.start([&]() -> Task<std::string> {
    co_return co_await rt::runBlocking(pool, [](std::stop_token) { return std::string("from the pool"); });
  });
  auto& failure = runner.start([&]() -> Task<> {
    co_await rt::runBlocking(pool, [](std::stop_token) { throw std::runtime_error("disk full"); });
  });
  runner.executor.runUntilIdle();
  EXPECT_EQ(pool.queued(), 2u);
  EXPECT_FALSE(value.ended);
  pool.runAll();
  EXPECT_FALSE(value.ended);  // results come back through the executor
  runner.executor.runUntilIdle();
  EXPECT_EQ(value.value, "from the pool");
  EXPECT_TRUE(holds<std::runtime_error>(failure.error));
}

// The call is held on the pool while its task is cancelled or its owner destroyed: the task ends at
// once, the call sees its stop token requested, and its late result reaches nobody.
TEST(RunBlockingTest, AResultArrivingAfterCancellationIsDropped) {
  for (const bool destroyOwner : {false, true}) {
    SCOPED_TRACE(destroyOwner ? "owner destroyed" : "cancelled");
    rt::ManualExecutor executor;
    auto scope = std::make_unique<rt::TaskScope>(executor);
    ManualPool pool;
    bool stopSeen = false;
    bool applied = false;
    auto result = std::make_shared<int>(7);
    const rt::TaskHandle handle = scope->spawn([&]() -> Task<> {
      auto call = rt::runBlocking(pool, [&stopSeen, result](std::stop_token stop) {
        stopSeen = stop.stop_requested();
        return result;  // the call ignores the token and finishes anyway
      });
      const auto value = co_await std::move(call);
      applied = *value == 7;
    });
    executor.runUntilIdle();
    if (destroyOwner) {
      scope.reset();
    } else {
      handle.cancel();
      executor.runUntilIdle();
    }
    EXPECT_TRUE(handle.done());  // resumed at once, the call still queued
    EXPECT_EQ(pool.queued(), 1u);
    pool.runAll();
    executor.runUntilIdle();
    EXPECT_TRUE(stopSeen);
    EXPECT_FALSE(applied);
    EXPECT_EQ(result.use_count(), 1);  // the dropped result was released
  }
}

std::string describe(const std::string& name, int count, std::stop_token stop) {
  return name + " x" + std::to_string(count) + (stop.stop_possible() ? " (stoppable)" : "");
}

struct Counter {
  int base = 0;
  int add(int more, std::stop_token) const { return base + more; }
};

TEST(RunBlockingTest, CallsAFunctionWithCopiesOfItsArgumentsAndTheStopTokenLast) {
  TaskRunner runner;
  ManualPool pool;
  std::string name = "timer";
  const Counter counter{40};
  auto& text = runner.start(
      [&]() -> Task<std::string> { co_return co_await rt::runBlocking(pool, &describe, name, 3); });
  auto& sum = runner.start(
      [&]() -> Task<int> { co_return co_await rt::runBlocking(pool, &Counter::add, counter, 2); });
  runner.executor.runUntilIdle();
  name = "changed after the call was made";
  pool.runAll();
  runner.executor.runUntilIdle();
  EXPECT_EQ(text.value, "timer x3 (stoppable)");
  EXPECT_EQ(sum.value, 42);
}

TEST(RunBlockingTest, AStoppedTaskSubmitsNothing) {
  TaskRunner runner;
  ManualPool pool;
  auto& outcome = runner.start([&]() -> Task<> { co_await rt::runBlocking(pool, [](std::stop_token) {}); });
  outcome.handle.cancel();
  runner.executor.runUntilIdle();
  EXPECT_TRUE(holds<Cancelled>(outcome.error));
  EXPECT_EQ(pool.queued(), 0u);
}

TEST(RunBlockingTest, StopReachesACallThatPollsItsToken) {
  TaskRunner runner;
  rt::ThreadPool pool("test", 1);
  std::atomic<bool> running = false;
  std::atomic<bool> ended = false;
  auto& outcome = runner.start([&]() -> Task<> {
    co_await rt::runBlocking(pool, [&](std::stop_token stop) {
      running = true;
      while (!stop.stop_requested())
        std::this_thread::sleep_for(1ms);
      ended = true;
      throw Cancelled();
    });
  });
  ASSERT_TRUE(runner.executor.runUntil([&] { return running.load(); }));
  outcome.handle.cancel();
  EXPECT_TRUE(runner.executor.runUntil([&] { return outcome.ended && ended.load(); }));
  EXPECT_TRUE(holds<Cancelled>(outcome.error));
}

TEST(RunBlockingTest, ASerialExecutorRunsCallsOneAtATimeInSubmissionOrder) {
  TaskRunner runner;
  rt::ApplicationPools pools;
  const std::shared_ptr<rt::BlockingPool> store = pools.pools().makeSerial();
  std::vector<int> order;  // touched only by the serial thread until the tasks end
  std::atomic<int> inside = 0;
  std::atomic<bool> overlapped = false;
  std::vector<TaskRunner::Outcome<bool>*> outcomes;
  for (int i = 0; i < 20; ++i) {
    outcomes.push_back(&runner.start([&, i]() -> Task<> {
      co_await rt::runBlocking(*store, [&, i](std::stop_token) {
        if (++inside > 1)
          overlapped = true;
        order.push_back(i);
        std::this_thread::sleep_for(100us);
        --inside;
      });
    }));
  }
  EXPECT_TRUE(runner.executor.runUntil([&] {
    for (auto* outcome : outcomes) {
      if (!outcome->ended)
        return false;
    }
    return true;
  }));
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i)
    expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(overlapped);
}

}  // namespace
}  // namespace tallyvane
