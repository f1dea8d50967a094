#include "app/activity/SwitchNoticeExpiry.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/runtime/ManualExecutor.h"
#include "support/app/ThreadRules.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;

WorkspaceSwitchNotice notice(bool failed = false) {
  return {Uuid::random(), "Switched to Studio",
          "Timers and Auto Track on this computer now use this workspace.", failed};
}

// The shown notice, as the controller holds it, with the expiry over it.
struct Shown {
  rt::ManualExecutor executor;
  std::optional<WorkspaceSwitchNotice> current;
  int clears = 0;
  std::optional<SwitchNoticeExpiry> expiry;

  void start() {
    expiry.emplace(
        executor, [this] { return current; },
        [this] {
          ++clears;
          current.reset();
          expiry->noticeChanged();
        });
    executor.runUntilIdle();
  }
  void publish(std::optional<WorkspaceSwitchNotice> next) {
    current = std::move(next);
    expiry->noticeChanged();
    executor.runUntilIdle();
  }
};

TEST(SwitchNoticeExpiryTest, ASuccessGoesAfterEightSecondsOfContinuousTime) {
  Shown shown;
  shown.current = notice();
  shown.start();
  shown.executor.advance(7900ms);
  ASSERT_TRUE(shown.current);
  // Time the machine spends asleep counts: the notice is not shown again after a wake.
  shown.executor.suspendFor(200ms);
  shown.executor.runUntilIdle();
  EXPECT_FALSE(shown.current);
  EXPECT_EQ(shown.clears, 1);
}

TEST(SwitchNoticeExpiryTest, AFailureStaysUntilDismissed) {
  Shown shown;
  shown.start();
  shown.publish(notice(true));
  shown.executor.advance(1h);
  EXPECT_TRUE(shown.current);
  shown.publish(std::nullopt);
  shown.executor.advance(1h);
  EXPECT_EQ(shown.clears, 0);
}

TEST(SwitchNoticeExpiryTest, ANewerNoticeGetsItsOwnFullWaitAndSurvivesTheOlderOnesRun) {
  Shown shown;
  shown.start();
  shown.publish(notice());
  shown.executor.advance(5s);
  // Same texts, fresh identity: still a new notice.
  WorkspaceSwitchNotice second = *shown.current;
  second.id = Uuid::random();
  shown.publish(second);
  shown.executor.advance(7s);
  ASSERT_TRUE(shown.current);
  EXPECT_EQ(shown.current->id, second.id);
  shown.executor.advance(1s);
  EXPECT_FALSE(shown.current);
  EXPECT_EQ(shown.clears, 1);
}

TEST(SwitchNoticeExpiryTest, ADismissedNoticeLeavesNothingToClearAndAnEqualRepublishKeepsTheWait) {
  Shown shown;
  shown.start();
  const WorkspaceSwitchNotice first = notice();
  shown.publish(first);
  shown.executor.advance(3s);
  // Republishing the same notice is no change: its wait goes on.
  shown.publish(first);
  shown.executor.advance(5s);
  EXPECT_FALSE(shown.current);

  shown.publish(notice());
  shown.publish(std::nullopt);
  shown.executor.advance(10s);
  EXPECT_EQ(shown.clears, 1);
  EXPECT_EQ(shown.executor.armedCount(), 0u);
}

// Main thread only: in builds with thread checks a change told from another thread stops the
// program there.
TEST(SwitchNoticeExpiryTest, AChangeToldFromAnotherThreadStopsTheProgram) {
  testing::prepareThreadRuleDeathTests();
  if (::testing::Test::IsSkipped())
    return;
  Shown shown;
  shown.start();
  shown.publish(notice());
  testing::expectMainThreadOnly(
      {{"SwitchNoticeExpiry::noticeChanged", [&] { shown.expiry->noticeChanged(); }}});
}

}  // namespace
}  // namespace tallyvane
