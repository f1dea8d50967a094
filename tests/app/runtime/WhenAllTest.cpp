#include "app/runtime/WhenAll.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/runtime/Sleep.h"
#include "app/runtime/TaskScope.h"
#include "foundation/Cancelled.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using rt::Clock;
using rt::Task;
using testing::holds;
using testing::TaskRunner;

Task<int> after(rt::Duration delay, int value) {
  co_await rt::sleep(Clock::monotonic, delay);
  co_return value;
}

Task<std::string> word(std::string text) {
  co_return text;
}

Task<> nothing() {
  co_return;
}

TEST(WhenAllTest, RunsChildrenTogetherAndGivesTheirValuesInOrder) {
  TaskRunner runner;
  auto& pair = runner.start([]() -> Task<int> {
    auto [slow, quick, text, empty] =
        co_await rt::whenAll(after(3s, 3), after(1s, 1), word("now"), nothing());
    static_assert(std::is_same_v<decltype(empty), std::monostate>);
    co_return slow * 100 + quick * 10 + static_cast<int>(text.size());
  });
  std::vector<Task<int>> many;
  for (int i = 1; i <= 3; ++i)
    many.push_back(after(std::chrono::seconds(4 - i), i));
  auto& range = runner.start([many = std::move(many)]() mutable -> Task<std::vector<int>> {
    co_return co_await rt::whenAll(std::move(many));
  });
  auto& none = runner.start(
      []() -> Task<std::vector<int>> { co_return co_await rt::whenAll(std::vector<Task<int>>{}); });
  runner.executor.runUntilIdle();
  runner.executor.advance(2999ms);
  EXPECT_FALSE(pair.ended);
  runner.executor.advance(1ms);  // together: three seconds, not four
  EXPECT_EQ(pair.value, 313);
  EXPECT_EQ(range.value, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(none.value, std::vector<int>{});
}

// When one child fails, its sibling is cancelled and has finished its own clean-up before the
// parent sees the failure.
TEST(WhenAllTest, AFailureCancelsAndAwaitsTheSiblingsBeforeItPropagates) {
  TaskRunner runner;
  std::vector<std::string> events;
  auto sibling = [&]() -> Task<int> {
    try {
      co_await rt::sleep(Clock::monotonic, 1h);
    } catch (const Cancelled&) {
      events.push_back("sibling cancelled");
      throw;
    }
    co_return 0;
  };
  auto failing = []() -> Task<int> {
    co_await rt::sleep(Clock::monotonic, 1s);
    throw std::runtime_error("read failed");
  };
  auto& outcome = runner.start([&]() -> Task<> {
    try {
      co_await rt::whenAll(sibling(), failing());
    } catch (const std::runtime_error&) {
      events.push_back("parent caught the failure");
      throw;
    }
  });
  runner.executor.runUntilIdle();
  runner.executor.advance(1s);
  EXPECT_EQ(events, (std::vector<std::string>{"sibling cancelled", "parent caught the failure"}));
  EXPECT_TRUE(holds<std::runtime_error>(outcome.error));
  EXPECT_EQ(runner.executor.armedCount(), 0u);
}

TEST(WhenAllTest, StoppingTheParentStopsEveryChild) {
  TaskRunner runner;
  auto& outcome = runner.start([]() -> Task<> { co_await rt::whenAll(after(1h, 1), after(2h, 2)); });
  runner.executor.runUntilIdle();
  EXPECT_EQ(runner.executor.armedCount(), 2u);
  outcome.handle.cancel();
  runner.executor.runUntilIdle();
  EXPECT_TRUE(holds<Cancelled>(outcome.error));
  EXPECT_EQ(runner.executor.armedCount(), 0u);
}

TEST(WhenAllTest, DestroyingTheOwnerDestroysTheChildren) {
  rt::ManualExecutor executor;
  auto owner = std::make_unique<rt::TaskScope>(executor);
  bool resumed = false;
  owner->spawn([&]() -> Task<> {
    co_await rt::whenAll(after(1h, 1), after(2h, 2));
    resumed = true;
  });
  executor.runUntilIdle();
  EXPECT_EQ(executor.armedCount(), 2u);
  owner.reset();
  EXPECT_EQ(executor.armedCount(), 0u);
  executor.advance(3h);
  EXPECT_FALSE(resumed);
}

}  // namespace
}  // namespace tallyvane
