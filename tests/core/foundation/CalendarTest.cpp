#include "foundation/Calendar.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace tallyvane {
namespace {

Date utc(double secondsSinceReference) {
  return Date(secondsSinceReference);
}

constexpr double hour = 3600;

TEST(CalendarTest, DayIntervalsFollowTheZonesClocksAcrossDaylightSaving) {
  const struct {
    const char* zone;
    double instant;
    double start;  // expected first instant of the local day
    double end;
  } cases[] = {
      // Berlin, 2024-03-31: clocks jump 02:00 -> 03:00, a 23-hour day from 2024-03-30T23:00Z.
      {"Europe/Berlin", 733532400 + 12 * hour, 733532400, 733532400 + 23 * hour},
      // Berlin, 2024-10-27: clocks go back 03:00 -> 02:00, a 25-hour day from 2024-10-26T22:00Z.
      {"Europe/Berlin", 751672800 + 24 * hour, 751672800, 751672800 + 25 * hour},
      // Sao Paulo, 2018-11-04: midnight does not exist (00:00 -> 01:00), the day starts 03:00Z.
      {"America/Sao_Paulo", 562993200 + 5 * hour, 562993200, 562993200 + 23 * hour},
      // The instant at which that day starts belongs to it, the one before to the day before.
      {"America/Sao_Paulo", 562993200, 562993200, 562993200 + 23 * hour},
      {"America/Sao_Paulo", 562993200 - 1, 562906800, 562993200},
      // Havana, 2023-11-05: clocks go back 01:00 -> 00:00, so the day starts at the first midnight.
      {"America/Havana", 720853200 + 0.5 * hour, 720849600, 720849600 + 25 * hour},
      {"UTC", 733539723.5, 733536000, 733536000 + 24 * hour},
      {"UTC", -0.5, -24 * hour, 0},
  };
  for (const auto& c : cases) {
    const auto interval = Calendar::named(c.zone).dayInterval(utc(c.instant));
    ASSERT_TRUE(interval) << c.zone << " " << c.instant;
    EXPECT_EQ(interval->start, utc(c.start)) << c.zone << " " << c.instant;
    EXPECT_EQ(interval->end, utc(c.end)) << c.zone << " " << c.instant;
  }
}

TEST(CalendarTest, SameDayDependsOnTheZone) {
  const Calendar berlin = Calendar::named("Europe/Berlin");
  const Calendar utcCalendar = Calendar::utc();
  // 2024-03-30T22:30Z and 23:30Z: the same day in UTC, Saturday and Sunday in Berlin.
  const Date late(733532400 - 0.5 * hour);
  const Date later(733532400 + 0.5 * hour);
  EXPECT_TRUE(utcCalendar.isSameDay(late, later));
  EXPECT_FALSE(berlin.isSameDay(late, later));
  EXPECT_EQ(berlin.localDay(later), (Calendar::Day{2024, 3, 31}));
  EXPECT_EQ(berlin.localSecondsIntoDay(later + 0.25), 0.5 * hour + 0.25);
  // After the jump forward, 04:00Z is 06:00 local.
  EXPECT_EQ(berlin.localSecondsIntoDay(Date(733532400 + 5 * hour)), 6 * hour);
  EXPECT_EQ(berlin.startOfDay(later), Date(733532400));
}

TEST(CalendarTest, RefusesUnknownZonesAndUnrepresentableInstants) {
  EXPECT_THROW(Calendar::named("Mars/Olympus_Mons"), std::invalid_argument);
  EXPECT_FALSE(Calendar::utc().dayInterval(Date(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(Calendar::utc().dayInterval(Date::distantPast()));
  EXPECT_TRUE(Calendar::utc().dayInterval(Date::distantFuture()));
}

}  // namespace
}  // namespace tallyvane
