#include "evidence/CaptureInterval.h"

#include <gtest/gtest.h>

#include <optional>

namespace tallyvane {
namespace {

TEST(CaptureIntervalTest, ClosesAtNowButNeverLongerThan20Seconds) {
  EXPECT_EQ(CaptureInterval::closed(std::nullopt, Date(100)), std::nullopt);

  Observation open;
  open.start = Date(36000);  // 10:00:00
  open.end = Date(99999);    // ignored
  const struct {
    double now;
    double end;
  } cases[] = {
      {36012, 36012},  // within 20 seconds
      {36045, 36020},  // a late tick
      {36020, 36020},  // exactly 20 seconds
      {35990, 36000},  // the clock moved back
  };
  for (const auto& c : cases) {
    const auto closed = CaptureInterval::closed(open, Date(c.now));
    ASSERT_TRUE(closed);
    Observation expected = open;
    expected.end = Date(c.end);
    EXPECT_EQ(*closed, expected) << c.now;
  }
}

}  // namespace
}  // namespace tallyvane
