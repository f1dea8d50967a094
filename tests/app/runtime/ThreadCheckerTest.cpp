#include "app/runtime/ThreadChecker.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime/BlockingPool.h"
#include "app/runtime/CheckedMutex.h"
#include "app/runtime/ManualExecutor.h"
#include "app/runtime/QtExecutor.h"
#include "support/app/ManualPool.h"

namespace tallyvane {
namespace {

using Work = std::function<void()>;

void onAnotherThread(const Work& work) {
  std::thread thread(work);
  thread.join();
}

void onPool(rt::BlockingPool& pool, const Work& work) {
  std::promise<void> done;
  pool.submit([&] {
    work();
    done.set_value();
  });
  done.get_future().wait();
}

// A checker, where its rule holds and where it is broken. The checker lives as long as the case.
struct Case {
  std::string name;
  std::function<std::shared_ptr<rt::ThreadChecker>()> make;
  std::function<void(const Work&)> right;
  std::function<void(const Work&)> wrong;
};

std::vector<Case> cases() {
  // Pools and executors outlive the checkers bound to them.
  static rt::ManualExecutor manual;
  static rt::QtExecutor qt;
  static rt::SerialExecutor serial("checked");
  static testing::ManualPool held;
  auto here = [](const Work& work) { work(); };
  return {
      {"first checker's thread: this one", [] { return std::make_shared<rt::ThreadChecker>(); }, here,
       onAnotherThread},
      {"first checker's thread: another one",
       [] {
         auto checker = std::make_shared<rt::ThreadChecker>();
         onAnotherThread([&] { checker->check(); });
         return checker;
       },
       // Bound to a thread that has ended, no other thread passes.
       onAnotherThread, here},
      {"test executor", [] { return std::make_shared<rt::ThreadChecker>(manual); }, here, onAnotherThread},
      {"main thread's executor", [] { return std::make_shared<rt::ThreadChecker>(qt); }, here,
       [](const Work& work) { onPool(serial, work); }},
      {"store's serial executor", [] { return std::make_shared<rt::ThreadChecker>(serial); },
       [](const Work& work) { onPool(serial, work); }, here},
      {"a pool run by the test", [] { return std::make_shared<rt::ThreadChecker>(held); },
       [](const Work& work) {
         held.submit(work);
         held.runAll();
       },
       here},
  };
}

class ThreadCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    GTEST_SKIP() << "thread checks are compiled out with NDEBUG";
#endif
    // The wrong thread is often one the test starts: the child process must start it afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(ThreadCheckerTest, PassesWhereItsRuleHoldsAndAbortsNamingThePlaceWhereItIsBroken) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<rt::ThreadChecker> checker = c.make();
    bool checked = false;
    c.right([&] {
      checker->check();
      checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_DEATH(c.wrong([&] { checker->check(); }),
                 "Thread rule broken: called on the wrong thread in .*ThreadCheckerTest");
  }
}

TEST_F(ThreadCheckerTest, AnExecutorAndAPoolTellTheirOwnThreadsOnly) {
  rt::ManualExecutor executor;
  rt::SerialExecutor first("first");
  rt::SerialExecutor second("second");
  EXPECT_TRUE(executor.runsOnCurrentThread());
  EXPECT_FALSE(first.runsOnCurrentThread());
  std::vector<bool> seen;
  onPool(first, [&] {
    seen = {first.runsOnCurrentThread(), second.runsOnCurrentThread(), executor.runsOnCurrentThread()};
  });
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
}

TEST_F(ThreadCheckerTest, TheExecutorArmsAndCancelsWorkOnItsOwnThreadOnly) {
  rt::ManualExecutor executor;
  const rt::Executor::TimerId id =
      executor.postAt(rt::Clock::monotonic, executor.now(rt::Clock::monotonic), [] {});
  executor.cancel(id);
  EXPECT_EQ(executor.armedCount(), 0U);
  EXPECT_DEATH(onAnotherThread([&] { executor.postAt(rt::Clock::monotonic, {}, [] {}); }),
               "called on the wrong thread in .*postAt");
  EXPECT_DEATH(onAnotherThread([&] { executor.cancel(id); }), "called on the wrong thread in .*cancel");
}

TEST_F(ThreadCheckerTest, ACheckedMutexKnowsWhetherTheCallerHoldsIt) {
  rt::CheckedMutex mutex;
  {
    const std::lock_guard lock(mutex);
    mutex.assertHeld();
  }
  EXPECT_DEATH(mutex.assertHeld(), "Thread rule broken: called without holding its lock");
  // Held, but by another thread.
  EXPECT_DEATH(
      {
        std::promise<void> locked;
        std::promise<void> checked;
        std::thread holder([&] {
          const std::lock_guard lock(mutex);
          locked.set_value();
          checked.get_future().wait();
        });
        locked.get_future().wait();
        mutex.assertHeld();
        checked.set_value();
        holder.join();
      },
      "called without holding its lock");
}

}  // namespace
}  // namespace tallyvane
