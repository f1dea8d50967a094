#include "timers/TimerEntryEditBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/Iso8601.h"

namespace tallyvane {
namespace {

Date at(const std::string& time) {
  return *Iso8601::parse("2025-03-04T" + time + "Z");
}

const DateInterval day{*Iso8601::parse("2025-03-04T00:00:00Z"), *Iso8601::parse("2025-03-05T00:00:00Z")};
const Date afterDay = *Iso8601::parse("2025-03-06T12:00:00Z");

TimerEntry entry(std::string id, Date start, std::optional<Date> end, std::string status = "completed") {
  return TimerEntry{std::move(id),     "c",   "p",          "Site", "Acme", "#000000",
                    std::move(status), false, std::nullopt, start,  end};
}

const TimerEntry edited = entry("e", at("10:00:00"), at("10:30:00"));

TEST(TimerEntryEditBoundsTest, BoundsFollowTheDayTheNeighboursAndTheCurrentSecond) {
  const struct {
    std::string name;
    TimerEntry entry;
    std::vector<TimerEntry> neighbors;
    Date now;
    Date earliestStart;
    Date latestEnd;
  } cases[] = {
      {"no neighbours", edited, {}, afterDay, day.start, day.end},
      {"today stops at the current second", edited, {edited}, at("12:00:07.900"), day.start, at("12:00:07")},
      {"crossing midnight",
       entry("e", day.start - 600, day.end + 600),
       {},
       afterDay,
       day.start - 600,
       day.end + 600},
      {"crossing midnight today",
       entry("e", day.start - 600, day.end + 600),
       {},
       day.end + 300.5,
       day.start - 600,
       day.end + 300},
      {"previous and next",
       edited,
       {entry("n", at("11:00:00"), at("11:30:00")), entry("p", at("08:00:00"), at("09:00:00"))},
       afterDay,
       at("09:00:00"),
       at("11:00:00")},
      {"running earlier neighbour ends now",
       edited,
       {entry("r", at("09:00:00"), std::nullopt, "active")},
       at("09:40:00.2"),
       at("09:40:00"),
       at("09:40:00")},
      {"running neighbour with a future start ends at its start",
       edited,
       {entry("r", at("09:50:00"), std::nullopt, "active")},
       at("09:40:00"),
       at("09:50:00"),
       at("09:40:00")},
      {"same id and voided change nothing",
       edited,
       {entry("e", at("09:00:00"), at("10:15:00")), entry("v", at("09:00:00"), at("10:15:00"), "voided")},
       afterDay,
       day.start,
       day.end},
      {"same start follows",
       edited,
       {entry("s", at("10:00:00"), at("10:10:00"))},
       afterDay,
       day.start,
       at("10:00:00")},
  };
  for (const auto& c : cases) {
    const TimerEntryEditBounds bounds(c.entry, c.neighbors, day, c.now);
    EXPECT_EQ(bounds.earliestStart, c.earliestStart) << c.name;
    EXPECT_EQ(bounds.latestEnd, c.latestEnd) << c.name;
  }
}

TEST(TimerEntryEditBoundsTest, ValidationMessages) {
  const std::string order = "End must be after start.";
  const std::string early = "Start cannot extend past the previous entry or this day.";
  const std::string late = "End cannot extend past the next entry, this day, or the current time.";
  const TimerEntryEditBounds bounds(edited, {entry("p", at("08:00:00"), at("09:00:00"))}, day,
                                    at("11:00:00"));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    TimerEntryInterval interval;
    std::optional<std::string> expected;
  } cases[] = {
      {{at("09:00:00"), at("11:00:00")}, std::nullopt},
      {{at("10:00:00"), at("10:00:01")}, std::nullopt},
      {{at("10:00:00"), at("10:00:00.5")}, order},
      {{at("10:00:00"), at("09:59:00")}, order},
      {{at("08:00:00"), at("08:00:00")}, order},  // breaks a bound too
      {{Date(nan), at("10:00:00")}, order},
      {{at("10:00:00"), Date(std::numeric_limits<double>::infinity())}, order},
      {{at("08:59:59"), at("10:00:00")}, early},
      {{at("10:00:00"), at("11:00:01")}, late},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bounds.validationMessage(c.interval), c.expected)
        << Iso8601::format(c.interval.start) << " " << Iso8601::format(c.interval.end);
  }
  // The entry's own interval fails when a neighbour starts with it or overlaps its start.
  EXPECT_EQ(TimerEntryEditBounds(edited, {entry("s", at("10:00:00"), at("10:05:00"))}, day, afterDay)
                .validationMessage(*edited.interval()),
            late);
  EXPECT_EQ(TimerEntryEditBounds(edited, {entry("o", at("09:00:00"), at("10:05:00"))}, day, afterDay)
                .validationMessage(*edited.interval()),
            early);
}

TEST(TimerEntryEditBoundsTest, ResizingSnapsToMinutesWithinTheBounds) {
  using Edge = TimerEntryEditBounds::Edge;
  const TimerEntryInterval interval = *edited.interval();
  const TimerEntryEditBounds open(edited, {}, day, afterDay);
  const TimerEntryEditBounds tight(edited, {entry("n", at("10:45:30"), at("11:00:00"))}, day, afterDay);
  const TimerEntryEditBounds none(edited, {entry("s", at("10:00:00"), at("10:05:00"))}, day, afterDay);
  const TimerEntryEditBounds past(entry("e", at("10:00:00"), at("10:30:00")),
                                  {entry("p", at("09:00:00"), at("10:40:00"))}, day, afterDay);
  const struct {
    std::string name;
    const TimerEntryEditBounds& bounds;
    Edge edge;
    double seconds;
    TimerEntryInterval expected;
  } cases[] = {
      {"zero", open, Edge::end, 0, interval},
      {"infinite", open, Edge::end, std::numeric_limits<double>::infinity(), interval},
      {"not a number", open, Edge::start, std::numeric_limits<double>::quiet_NaN(), interval},
      {"+10 s rounds back", open, Edge::end, 10, interval},
      {"+31 s", open, Edge::end, 31, {at("10:00:00"), at("10:31:00")}},
      {"+30 s half rounds up", open, Edge::end, 30, {at("10:00:00"), at("10:31:00")}},
      {"-60 s start", open, Edge::start, -60, {at("09:59:00"), at("10:30:00")}},
      {"past the next entry", tight, Edge::end, 3600, {at("10:00:00"), at("10:45:30")}},
      {"end before start", open, Edge::end, -7200, {at("10:00:00"), at("10:00:01")}},
      {"start after end", open, Edge::start, 7200, {at("10:29:59"), at("10:30:00")}},
      {"start before the day", open, Edge::start, -86400, {day.start, at("10:30:00")}},
      {"no room for the end", none, Edge::end, 60, interval},
      {"no room for the start", past, Edge::start, -60, interval},
      {"end held at earliestStart", past, Edge::end, -3600, {at("10:00:00"), at("10:40:00")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.bounds.resizing(interval, c.edge, c.seconds), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tallyvane
