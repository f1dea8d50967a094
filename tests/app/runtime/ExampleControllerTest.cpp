#include "ExampleController.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <atomic>

#include "app/runtime/ManualExecutor.h"
#include "support/app/ManualPool.h"

namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

struct ExampleControllerTest : ::testing::Test {
  rt::ManualExecutor executor;
  ManualPool network;
  int served = 0;
  std::unique_ptr<ExampleController> controller = std::make_unique<ExampleController>(
      executor, rt::Pools{&network, nullptr, nullptr, {}}, [this](std::stop_token) { return ++served; });
};

TEST_F(ExampleControllerTest, PublishesAResultWhenTheEpochIsUnchanged) {
  QSignalSpy changes(controller.get(), &ExampleController::countChanged);
  controller->refresh();
  controller->refresh();  // one refresh at a time
  executor.runUntilIdle();
  EXPECT_EQ(network.runAll(), 1u);
  executor.runUntilIdle();
  EXPECT_EQ(controller->count(), 1);
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(ExampleControllerTest, DropsAResultThatArrivesAfterTheOwnerMovedOn) {
  controller->refresh();
  executor.runUntilIdle();
  controller->reset();
  QSignalSpy changes(controller.get(), &ExampleController::countChanged);
  network.runAll();
  executor.runUntilIdle();
  EXPECT_EQ(controller->count(), 0);
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(ExampleControllerTest, PollsEveryFifteenSecondsAndStopsWithTheController) {
  controller->startPolling();
  for (int i = 0; i < 3; ++i) {
    executor.runUntilIdle();
    network.runAll();
    executor.advance(15s);
  }
  EXPECT_EQ(served, 3);
  EXPECT_EQ(network.queued(), 1u);  // the fourth refresh, due at 45 s
  network.runAll();
  executor.runUntilIdle();
  EXPECT_EQ(controller->count(), 4);
  controller.reset();  // dies while asleep
  EXPECT_EQ(executor.armedCount(), 0u);
  executor.advance(1min);
  EXPECT_EQ(network.queued(), 0u);
}

}  // namespace
}  // namespace tallyvane::testing
