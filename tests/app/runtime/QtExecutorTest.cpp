#include "app/runtime/QtExecutor.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

#include "app/runtime/RunBlocking.h"
#include "app/runtime/Sleep.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/WhenAll.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using rt::Clock;
using rt::Task;

// Runs the Qt event loop until `done` or a generous real-time limit.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done())
      loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  if (!done())
    loop.exec();
  return done();
}

Task<int> onPool(rt::BlockingPool& pool, int value) {
  co_return co_await rt::runBlocking(pool, [value](std::stop_token) { return value; });
}

// Real short sleeps on every clock: each wakes no earlier than asked, and all within the limit.
TEST(QtExecutorTest, SleepsOnEveryClockWakeAfterTheirDuration) {
  rt::QtExecutor executor;
  rt::TaskScope scope(executor);
  std::vector<rt::Duration> slept(3);
  int finished = 0;
  for (const Clock clock : {Clock::wall, Clock::monotonic, Clock::continuous}) {
    scope.spawn([&, clock]() -> Task<> {
      const auto start = executor.now(clock);
      co_await rt::sleep(clock, 50ms);
      co_await rt::sleep(clock, 30ms);
      slept[static_cast<std::size_t>(clock)] = executor.now(clock) - start;
      ++finished;
    });
  }
  ASSERT_TRUE(spinUntil([&] { return finished == 3; }));
  for (const rt::Duration duration : slept)
    EXPECT_GE(duration, 80ms);
}

TEST(QtExecutorTest, PostsFromOtherThreadsRunOnTheMainThreadAndCancelledWorkNeverRuns) {
  rt::QtExecutor executor;
  rt::TaskScope scope(executor);
  rt::ThreadPool pool("test", 2);
  std::atomic<int> ran = 0;
  bool onMainThread = true;
  std::vector<std::thread> posters;
  for (int i = 0; i < 10; ++i) {
    posters.emplace_back([&] {
      executor.post([&] {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        ++ran;
      });
    });
  }
  bool cancelledRan = false;
  const auto id = executor.postAt(Clock::continuous, executor.now(Clock::continuous) + 10ms,
                                  [&] { cancelledRan = true; });
  executor.cancel(id);
  int value = 0;
  scope.spawn([&]() -> Task<> {
    auto [a, b] = co_await rt::whenAll(onPool(pool, 1), onPool(pool, 2));
    co_await rt::sleep(Clock::monotonic, 30ms);
    value = a + b;
  });
  const bool done = spinUntil([&] { return ran == 10 && value == 3; });
  for (auto& poster : posters)
    poster.join();
  ASSERT_TRUE(done);
  EXPECT_TRUE(onMainThread);
  EXPECT_FALSE(cancelledRan);
}

}  // namespace
}  // namespace tallyvane
