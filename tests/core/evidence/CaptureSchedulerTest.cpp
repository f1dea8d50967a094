#include "evidence/CaptureScheduler.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(CaptureSchedulerTest, CoalescesTicksIntoOneFollowUp) {
  CaptureScheduler scheduler;
  EXPECT_TRUE(scheduler.requestCapture());
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_FALSE(scheduler.requestCapture());
  }
  EXPECT_EQ(scheduler, (CaptureScheduler{true, true}));
  EXPECT_TRUE(scheduler.finishCapture(true));
  EXPECT_EQ(scheduler, CaptureScheduler{});
  // The follow-up runs as an ordinary capture; nothing more is queued.
  EXPECT_TRUE(scheduler.requestCapture());
  EXPECT_FALSE(scheduler.finishCapture(true));
}

TEST(CaptureSchedulerTest, FollowUpIsLostWhenNotAllowedOrCancelled) {
  CaptureScheduler refused{true, true};
  EXPECT_FALSE(refused.finishCapture(false));
  EXPECT_EQ(refused, CaptureScheduler{});

  CaptureScheduler cancelled;
  cancelled.requestCapture();
  cancelled.requestCapture();
  cancelled.cancelQueuedCapture();
  EXPECT_EQ(cancelled, (CaptureScheduler{true, false}));
  EXPECT_FALSE(cancelled.finishCapture(true));

  for (const bool allow : {true, false}) {
    CaptureScheduler idle;
    EXPECT_FALSE(idle.finishCapture(allow));
    EXPECT_EQ(idle, CaptureScheduler{});
  }
}

}  // namespace
}  // namespace tallyvane
