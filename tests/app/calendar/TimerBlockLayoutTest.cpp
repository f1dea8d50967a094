#include "app/calendar/TimerBlockLayout.h"

#include <gtest/gtest.h>

#include "LaneFixture.h"

namespace tallyvane {
namespace {

using namespace testing;

const DateInterval today = dayOf(0);

TEST(TimerBlockLayoutTest, HeightsDecideWhatABlockShows) {
  struct Case {
    double minutes;
    double height;
    bool project;
    bool duration;
  };
  const Case cases[] = {
      {1, 6, false, false},  // 5.33 pixels are drawn 6 tall
      {2, 32.0 / 3, false, false},
      {3.36, 17.92, false, false},
      {3.38, 18.026666666666667, true, false},  // the project name from 18
      {6.74, 35.946666666666667, true, false},
      {6.76, 36.053333333333333, true, true},  // the duration row from 36
  };
  for (const Case& c : cases) {
    const TimerEntry entry = completed("A", at(10), at(10) + c.minutes * 60);
    const auto layout = TimerBlockLayout::place(entry, entry, today, at(12), 320);
    ASSERT_TRUE(layout) << c.minutes;
    EXPECT_NEAR(layout->height, c.height, 1e-6) << c.minutes;
    EXPECT_DOUBLE_EQ(layout->y, 3200) << c.minutes;
    EXPECT_EQ(layout->showsProject(), c.project) << c.minutes;
    EXPECT_EQ(layout->showsDuration(), c.duration) << c.minutes;
    EXPECT_EQ(layout->verticalPadding(), c.duration ? 5 : 0) << c.minutes;
  }
}

TEST(TimerBlockLayoutTest, BlocksAreClippedToTheDayAndTheirHandlesToTheEdgesInside) {
  const TimerEntry crossing = completed("X", at(23.5, -1), at(0.75));
  const auto top = TimerBlockLayout::place(crossing, crossing, today, at(12), 320);
  ASSERT_TRUE(top);
  EXPECT_DOUBLE_EQ(top->y, 0);
  EXPECT_DOUBLE_EQ(top->height, 240);  // 45 minutes
  EXPECT_FALSE(top->startHandle);
  EXPECT_TRUE(top->endHandle);

  const TimerEntry late = completed("L", at(23.5), at(0.5, 1));
  const auto bottom = TimerBlockLayout::place(late, late, today, at(30), 320);
  ASSERT_TRUE(bottom);
  EXPECT_DOUBLE_EQ(bottom->height, 160);
  EXPECT_TRUE(bottom->startHandle);
  EXPECT_FALSE(bottom->endHandle);

  // A running entry ends at now and has no handles; one that starts after now is not drawn.
  const TimerEntry runs = running("R", at(11));
  const auto growing = TimerBlockLayout::place(runs, runs, today, at(11.5), 320);
  ASSERT_TRUE(growing);
  EXPECT_DOUBLE_EQ(growing->height, 160);
  EXPECT_FALSE(growing->startHandle || growing->endHandle);
  EXPECT_FALSE(TimerBlockLayout::place(runs, runs, today, at(10.9), 320));
  EXPECT_FALSE(TimerBlockLayout::place(crossing, crossing, dayOf(1), at(12), 320));

  // A preview moves the block; the handles stay those of the stored entry.
  const TimerEntry preview = crossing.replacingInterval({at(1), at(2)});
  const auto dragged = TimerBlockLayout::place(preview, crossing, today, at(12), 320);
  ASSERT_TRUE(dragged);
  EXPECT_DOUBLE_EQ(dragged->y, 320);
  EXPECT_FALSE(dragged->startHandle);
}

}  // namespace
}  // namespace tallyvane
