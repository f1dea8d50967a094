#include "app/calendar/TimelineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "CalendarFixtures.h"
#include "app/calendar/CalendarText.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::dayData;
using testing::local;
using testing::plain;

ActivityDay activityDayAt(Date instant, const std::vector<testing::SessionSpec>& sessions = {}) {
  const testing::DayData data = dayData(sessions);
  return ActivityDay(calendarDayInterval(berlin(), instant), data.episodes, data.observations, {});
}

TEST(TimelineGeometryTest, QuarterRowsFollowTheLengthOfTheDayAndItsLocalHours) {
  const CalendarText text(berlin(), "en_US");
  const struct {
    const char* name;
    Date day;
    std::size_t rows;
    std::vector<std::string> hours;  // the first four hour labels
  } cases[] = {
      {"an ordinary day", local(berlin(), 2026, 3, 17, 12), 96, {"12 AM", "1 AM", "2 AM", "3 AM"}},
      {"the day the clocks go forward",
       local(berlin(), 2026, 3, 29, 12),
       92,
       {"12 AM", "1 AM", "3 AM", "4 AM"}},
      {"the day the clocks go back",
       local(berlin(), 2026, 10, 25, 12),
       100,
       {"12 AM", "1 AM", "2 AM", "2 AM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DateInterval interval = calendarDayInterval(berlin(), c.day);
    const std::vector<Date> marks = quarters(interval);
    ASSERT_EQ(marks.size(), c.rows);
    std::vector<std::string> hours;
    for (const Date mark : marks) {
      if (std::fmod(berlin().localSecondsIntoDay(mark), 3600) == 0 && hours.size() < 4) {
        hours.push_back(plain(text.hourLabel(mark)));
      }
    }
    EXPECT_EQ(hours, c.hours);
    EXPECT_EQ(marks.back() + 900, interval.end);
  }
  EXPECT_TRUE(quarters(DateInterval{Date(10), Date(10)}).empty());
  EXPECT_EQ(quarters(DateInterval{Date(0), Date(1000)}).size(), 2u) << "a short last row";
}

TEST(TimelineGeometryTest, CardsStackInOneColumnAndPushTheContentDown) {
  const Date morning = local(berlin(), 2026, 3, 17, 9);
  const ActivityDay day = activityDayAt(
      morning, {{1, morning, 60, "A"}, {2, morning + 240, 60, "B"}, {3, morning + 3600, 1800, "C"}});
  const DayLayout layout = layoutDay(day, 320);
  ASSERT_EQ(layout.cards.size(), 3u);
  const double nine = 9 * 320;
  EXPECT_DOUBLE_EQ(layout.cards[0].y, nine);
  EXPECT_NEAR(layout.cards[0].height, 32, 1e-9);
  EXPECT_NEAR(layout.cards[1].y, nine + 35, 1e-9) << "pushed below the first card, 3 apart";
  EXPECT_NEAR(layout.cards[2].height, 160 - 3, 1e-9);
  EXPECT_DOUBLE_EQ(layout.contentHeight, 32 + 7680 + 24);
  EXPECT_DOUBLE_EQ(layout.canvasHeight(), 32 + 7680 + 24 + 24);

  const Date late = local(berlin(), 2026, 3, 17, 23, 58);
  const DayLayout pushed = layoutDay(activityDayAt(late, {{1, late, 30, "A"}}), 320);
  EXPECT_GT(pushed.contentHeight, 32 + 7680 + 24) << "a card reaching past midnight makes room";
}

TEST(TimelineGeometryTest, InitialScrollStartsAtTheRightQuarter) {
  const Date today = local(berlin(), 2026, 3, 17, 15);
  const Date yesterday = local(berlin(), 2026, 3, 16, 12);
  const struct {
    const char* name;
    Date shown;
    Date now;
    std::vector<testing::SessionSpec> sessions;
    std::optional<Date> mark;
  } cases[] = {
      {"today at 15:00, first session at 08:00",
       today,
       today,
       {{1, local(berlin(), 2026, 3, 17, 8), 600, "A"}},
       local(berlin(), 2026, 3, 17, 14)},
      {"today at 15:00, first session at 14:40",
       today,
       today,
       {{1, local(berlin(), 2026, 3, 17, 14, 40), 600, "A"}},
       local(berlin(), 2026, 3, 17, 14, 30)},
      {"today at 00:20 without sessions",
       local(berlin(), 2026, 3, 17, 0, 20),
       local(berlin(), 2026, 3, 17, 0, 20),
       {},
       std::nullopt},
      {"another day without sessions", yesterday, today, {}, local(berlin(), 2026, 3, 16, 7, 45)},
      {"another day with a session at 09:07",
       yesterday,
       today,
       {{1, local(berlin(), 2026, 3, 16, 9, 7), 600, "A"}},
       local(berlin(), 2026, 3, 16, 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(initialScrollMark(activityDayAt(c.shown, c.sessions), c.shown, c.now, berlin()), c.mark);
  }
}

TEST(TimelineGeometryTest, ZoomKeepsThePointUnderThePointer) {
  EXPECT_DOUBLE_EQ(zoomedScrollOrigin(1000, 200, 320, 400), 1300);
  EXPECT_DOUBLE_EQ(zoomedScrollOrigin(0, 150, 320, 240), -37.5);
}

TEST(TimelineGeometryTest, WheelEventsZoomOnlyWithCtrlOrAltAndAVerticalScroll) {
  const struct {
    const char* name;
    double angleX, angleY, pixelX, pixelY;
    bool control, alt;
    std::optional<double> delta;
  } cases[] = {
      {"precise with Ctrl", 0, 0, 0, 10, true, false, 35},
      {"a line with Alt on the swapped axis", -120, 0, 0, 0, false, true, -28},
      {"a line with Alt where the axis is not swapped", 0, 120, 0, 0, false, true, 28},
      {"Ctrl with no vertical delta", 120, 0, 0, 0, true, false, std::nullopt},
      {"no modifier", 0, 120, 0, 0, false, false, std::nullopt},
      {"half a line with Ctrl", 0, 60, 0, 0, true, false, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wheelZoomDelta(c.angleX, c.angleY, c.pixelX, c.pixelY, c.control, c.alt), c.delta);
  }
}

TEST(TimelineGeometryTest, PixelsFromDoublesAreAlwaysDefined) {
  EXPECT_EQ(pixel(12.5), 13);
  EXPECT_EQ(pixel(-0.4), 0);
  EXPECT_EQ(pixel(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(pixel(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
  EXPECT_EQ(pixel(-1e300), std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace tallyvane
