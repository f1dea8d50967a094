#include "app/runtime/TaskScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime/ManualExecutor.h"
#include "app/runtime/Sleep.h"
#include "app/runtime/Task.h"
#include "foundation/Cancelled.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using rt::Clock;
using rt::Task;
using testing::holds;
using testing::TaskRunner;

// Foreign awaitables (a QFuture, std::suspend_always, another library's task) are refused at
// compile time inside a task.
template <class A>
concept AwaitableInTask = requires(rt::detail::Promise<void>& promise, A awaitable) {
  promise.await_transform(std::move(awaitable));
};
static_assert(!AwaitableInTask<std::suspend_always>);
static_assert(AwaitableInTask<rt::SleepAwaiter>);
static_assert(AwaitableInTask<Task<int>>);

// Counts live instances: frames that were destroyed leave none behind.
struct Alive {
  explicit Alive(int& count) : count_(&count) { ++*count_; }
  Alive(const Alive&) = delete;
  Alive& operator=(const Alive&) = delete;
  ~Alive() { --*count_; }
  int* count_;
};

Task<int> answer() {
  co_return 42;
}

Task<int> sleepyAnswer(Clock clock) {
  co_await rt::sleep(clock, 1s);
  co_return co_await answer();
}

Task<> failAfterSleep() {
  co_await rt::sleep(Clock::monotonic, 1s);
  throw std::runtime_error("deep");
}

Task<> failTwoDeep() {
  co_await failAfterSleep();
}

TEST(TaskScopeTest, SpawnStartsOnTheNextTurnInSpawnOrder) {
  rt::ManualExecutor executor;
  rt::TaskScope scope(executor);
  std::vector<std::string> events;
  for (const char* name : {"a", "b", "c"}) {
    scope.spawn([&events, name]() -> Task<> {
      events.push_back(std::string(name) + " start");
      co_await rt::sleep(Clock::monotonic, 1s);
      events.push_back(std::string(name) + " end");
    });
  }
  events.push_back("spawned");
  executor.runUntilIdle();
  executor.advance(1s);
  EXPECT_EQ(events, (std::vector<std::string>{"spawned", "a start", "b start", "c start", "a end", "b end",
                                              "c end"}));
  EXPECT_EQ(scope.size(), 0u);
}

TEST(TaskScopeTest, ValuesAndErrorsPropagateAndEachErrorIsReportedOnce) {
  TaskRunner runner;
  std::vector<std::string> reported;
  runner.scope.setErrorHandler([&reported](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      reported.push_back(e.what());
    }
  });
  auto& value = runner.start([] { return sleepyAnswer(Clock::continuous); });
  auto& deep = runner.start([] { return failTwoDeep(); });
  auto& early = runner.start([]() -> Task<int> {
    throw std::logic_error("before suspending");
    co_return 0;
  });
  const rt::TaskHandle unhandled = runner.scope.spawn([]() -> Task<> {
    co_await rt::sleep(Clock::monotonic, 2s);
    throw std::runtime_error("nobody caught it");
  });
  runner.executor.advance(5s);

  EXPECT_EQ(value.value, 42);
  EXPECT_TRUE(holds<std::runtime_error>(deep.error));
  EXPECT_TRUE(holds<std::logic_error>(early.error));
  EXPECT_TRUE(unhandled.done());
  EXPECT_TRUE(holds<std::runtime_error>(unhandled.error()));
  EXPECT_EQ(reported, std::vector<std::string>{"nobody caught it"});
}

TEST(TaskScopeTest, AMillionSynchronousAwaitsUseNoStack) {
  TaskRunner runner;
  auto& sum = runner.start([]() -> Task<long> {
    long total = 0;
    for (int i = 0; i < 1'000'000; ++i)
      total += co_await answer();
    co_return total;
  });
  runner.executor.runUntilIdle();
  EXPECT_EQ(sum.value, 42'000'000L);
}

TEST(TaskScopeTest, CancellationBeforeStartDuringSleepAndFromAnotherThread) {
  struct Case {
    const char* name;
    int when;  // 0: before start, 1: while asleep, 2: from another thread while asleep
  };
  for (const Case& test : {Case{"before start", 0}, Case{"asleep", 1}, Case{"other thread", 2}}) {
    SCOPED_TRACE(test.name);
    TaskRunner runner;
    bool bodyRan = false;
    bool afterSleep = false;
    auto& outcome = runner.start([&]() -> Task<> {
      bodyRan = true;
      co_await rt::sleep(Clock::continuous, 1h);
      afterSleep = true;
    });
    if (test.when == 0)
      outcome.handle.cancel();
    runner.executor.runUntilIdle();
    if (test.when == 1)
      outcome.handle.cancel();
    if (test.when == 2)
      std::thread([handle = outcome.handle] { handle.cancel(); }).join();
    // The stopped task resumes at once: no time passes.
    EXPECT_TRUE(runner.executor.runUntil([&] { return outcome.ended; }, 10s));
    EXPECT_TRUE(bodyRan);  // like any task, a task stopped before it started still runs to its first await
    EXPECT_FALSE(afterSleep);
    EXPECT_TRUE(holds<Cancelled>(outcome.error));
    EXPECT_EQ(runner.executor.armedCount(), 0u);
  }
}

TEST(TaskScopeTest, DestroyingTheScopeDestroysSleepingAndUnstartedTasks) {
  rt::ManualExecutor executor;
  int alive = 0;
  bool ranAfterwards = false;
  bool started = false;
  rt::TaskHandle sleeping;
  rt::TaskHandle unstarted;
  {
    rt::TaskScope scope(executor);
    sleeping = scope.spawn([&]() -> Task<> {
      Alive guard(alive);
      try {
        co_await rt::sleep(Clock::monotonic, 15s);
      } catch (...) {
        ranAfterwards = true;
      }
      ranAfterwards = true;
    });
    executor.runUntilIdle();
    unstarted = scope.spawn([&]() -> Task<> {
      started = true;
      co_return;
    });
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(sleeping.done());
  EXPECT_TRUE(unstarted.done());
  EXPECT_EQ(executor.armedCount(), 0u);
  executor.advance(1min);
  EXPECT_FALSE(ranAfterwards);
  EXPECT_FALSE(started);
}

// An owner whose task deletes it: the task's frame lives on to its next suspension and is then
// destroyed without running another line (no catch block, no code after the await).
struct Owner {
  explicit Owner(rt::Executor& executor) : scope(executor) {}
  rt::TaskScope scope;
};

TEST(TaskScopeTest, ATaskThatDestroysItsOwnerStopsAtItsNextAwait) {
  rt::ManualExecutor executor;
  auto owner = std::make_unique<Owner>(executor);
  int alive = 0;
  std::vector<std::string> events;
  owner->scope.spawn([&]() -> Task<> {
    Alive guard(alive);
    co_await rt::sleep(Clock::monotonic, 1s);
    owner.reset();
    events.push_back("owner gone");
    try {
      co_await answer();
      events.push_back("after await");
    } catch (...) {
      events.push_back("catch");
    }
  });
  executor.advance(2s);
  EXPECT_EQ(events, std::vector<std::string>{"owner gone"});
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(executor.armedCount(), 0u);
}

TEST(TaskScopeTest, FinishedWakesWaitersWhenTheTaskEndsHoweverItEnds) {
  rt::ManualExecutor executor;
  rt::TaskScope waiters(executor);
  auto other = std::make_unique<rt::TaskScope>(executor);
  const rt::TaskHandle quick = other->spawn([]() -> Task<> { co_return; });
  const rt::TaskHandle failing = other->spawn([]() -> Task<> {
    co_await rt::sleep(Clock::monotonic, 1s);
    throw std::runtime_error("failed");
  });
  const rt::TaskHandle forever = other->spawn([]() -> Task<> { co_await rt::sleep(Clock::monotonic, 24h); });
  std::vector<std::string> events;
  for (const auto& [name, handle] : {std::pair{"quick", quick}, {"failing", failing}, {"forever", forever}}) {
    waiters.spawn([&events, name, handle]() -> Task<> {
      const std::exception_ptr error = co_await handle.finished();
      events.push_back(std::string(name) + (error ? " failed" : " ended"));
    });
  }
  executor.runUntilIdle();
  EXPECT_EQ(events, std::vector<std::string>{"quick ended"});
  executor.advance(1s);
  EXPECT_EQ(events, (std::vector<std::string>{"quick ended", "failing failed"}));
  other.reset();  // the owner of `forever` goes away
  executor.runUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"quick ended", "failing failed", "forever ended"}));
  EXPECT_TRUE(rt::TaskHandle().done());
}

TEST(TaskScopeTest, AWaiterDestroyedWithItsOwnerIsNotResumedLater) {
  rt::ManualExecutor executor;
  rt::TaskScope targets(executor);
  const rt::TaskHandle target = targets.spawn([]() -> Task<> { co_await rt::sleep(Clock::monotonic, 1s); });
  bool resumed = false;
  {
    rt::TaskScope waiter(executor);
    waiter.spawn([&]() -> Task<> {
      co_await target.finished();
      resumed = true;
    });
    executor.runUntilIdle();
  }
  executor.advance(2s);
  EXPECT_TRUE(target.done());
  EXPECT_FALSE(resumed);
}

TEST(TaskScopeTest, ChildrenInheritTheStopTokenAndTheExecutor) {
  TaskRunner runner;
  rt::Executor* seen = nullptr;
  auto& outcome = runner.start([&]() -> Task<> {
    auto child = [&]() -> Task<> {
      seen = &co_await rt::currentExecutor();
      co_await rt::sleep(Clock::wall, 1h);
    };
    co_await child();
  });
  runner.executor.runUntilIdle();
  outcome.handle.cancel();
  runner.executor.runUntilIdle();
  EXPECT_EQ(seen, &runner.executor);
  EXPECT_TRUE(holds<Cancelled>(outcome.error));
}

}  // namespace
}  // namespace tallyvane
