#include "app/runtime/StoreHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Cancelled.h"
#include "support/app/ManualPool.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using rt::Task;
using testing::holds;
using testing::ManualPool;
using testing::TaskRunner;

struct Notes {
  std::vector<std::string> lines;
};

TEST(StoreHandleTest, CallsRunOnTheSerialExecutorInTheOrderTheyWereMadeAndGiveTheirResults) {
  TaskRunner runner;
  auto serial = std::make_shared<ManualPool>();
  const rt::StoreHandle<Notes> store(std::make_shared<Notes>(), serial);
  auto& first = runner.start([&]() -> Task<std::size_t> {
    auto add = [](Notes& notes) {
      notes.lines.push_back("first");
      return notes.lines.size();
    };
    co_return co_await store.call(std::move(add));
  });
  auto& second = runner.start([&]() -> Task<> {
    auto add = [](Notes& notes) { notes.lines.push_back("second"); };
    co_await store.call(std::move(add));
  });
  auto& failing = runner.start([&]() -> Task<int> {
    auto fail = [](Notes&) -> int { throw std::runtime_error("disk full"); };
    co_return co_await store.call(std::move(fail));
  });
  runner.executor.runUntilIdle();
  // Nothing ran on the executor's thread itself.
  EXPECT_TRUE(store.store()->lines.empty());
  EXPECT_EQ(serial->runAll(), 3U);
  runner.executor.runUntilIdle();
  EXPECT_EQ(first.value, 1U);
  EXPECT_TRUE(second.ended);
  EXPECT_FALSE(second.error);
  EXPECT_TRUE(holds<std::runtime_error>(failing.error));
  EXPECT_EQ(store.store()->lines, (std::vector<std::string>{"first", "second"}));
}

TEST(StoreHandleTest, AStoppedCallerResumesAtOnceWhilePostedWorkStillReachesTheStore) {
  TaskRunner runner;
  auto serial = std::make_shared<ManualPool>();
  const rt::StoreHandle<Notes> store(std::make_shared<Notes>(), serial);
  auto& caller = runner.start([&]() -> Task<> {
    auto add = [](Notes& notes) { notes.lines.push_back("call"); };
    co_await store.call(std::move(add));
  });
  runner.executor.runUntilIdle();
  store.post([](Notes& notes) { notes.lines.push_back("posted"); });
  caller.handle.cancel();
  runner.executor.runUntilIdle();
  EXPECT_TRUE(caller.ended);
  EXPECT_TRUE(holds<Cancelled>(caller.error));
  serial->runAll();
  // The started call was left to finish; its result went nowhere.
  EXPECT_EQ(store.store()->lines, (std::vector<std::string>{"call", "posted"}));
  EXPECT_EQ(store, rt::StoreHandle<Notes>(store.store(), serial));
  EXPECT_FALSE(rt::StoreHandle<Notes>());
}

}  // namespace
}  // namespace tallyvane
