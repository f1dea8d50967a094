#include "timers/TimerEntryEditBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/Iso8601.h"

namespace tallyvane {
namespace {

Date boundsAt(const std::string& time) {
  return *Iso8601::parse("2025-03-04T" + time + "Z");
}

const DateInterval editDay{*Iso8601::parse("2025-03-04T00:00:00Z"), *Iso8601::parse("2025-03-05T00:00:00Z")};
const Date afterDay = *Iso8601::parse("2025-03-06T12:00:00Z");

TimerEntry entry(std::string id, Date start, std::optional<Date> end, std::string status = "completed") {
  return TimerEntry{std::move(id),     "c",   "p",          "Site", "Acme", "#000000",
                    std::move(status), false, std::nullopt, start,  end};
}

const TimerEntry edited = entry("e", boundsAt("10:00:00"), boundsAt("10:30:00"));

TEST(TimerEntryEditBoundsTest, BoundsFollowTheDayTheNeighboursAndTheCurrentSecond) {
  const struct {
    std::string name;
    TimerEntry entry;
    std::vector<TimerEntry> neighbors;
    Date now;
    Date earliestStart;
    Date latestEnd;
  } cases[] = {
      {"no neighbours", edited, {}, afterDay, editDay.start, editDay.end},
      {"today stops at the current second",
       edited,
       {edited},
       boundsAt("12:00:07.900"),
       editDay.start,
       boundsAt("12:00:07")},
      {"crossing midnight",
       entry("e", editDay.start - 600, editDay.end + 600),
       {},
       afterDay,
       editDay.start - 600,
       editDay.end + 600},
      {"crossing midnight today",
       entry("e", editDay.start - 600, editDay.end + 600),
       {},
       editDay.end + 300.5,
       editDay.start - 600,
       editDay.end + 300},
      {"previous and next",
       edited,
       {entry("n", boundsAt("11:00:00"), boundsAt("11:30:00")),
        entry("p", boundsAt("08:00:00"), boundsAt("09:00:00"))},
       afterDay,
       boundsAt("09:00:00"),
       boundsAt("11:00:00")},
      {"running earlier neighbour ends now",
       edited,
       {entry("r", boundsAt("09:00:00"), std::nullopt, "active")},
       boundsAt("09:40:00.2"),
       boundsAt("09:40:00"),
       boundsAt("09:40:00")},
      {"running neighbour with a future start ends at its start",
       edited,
       {entry("r", boundsAt("09:50:00"), std::nullopt, "active")},
       boundsAt("09:40:00"),
       boundsAt("09:50:00"),
       boundsAt("09:40:00")},
      {"same id and voided change nothing",
       edited,
       {entry("e", boundsAt("09:00:00"), boundsAt("10:15:00")),
        entry("v", boundsAt("09:00:00"), boundsAt("10:15:00"), "voided")},
       afterDay,
       editDay.start,
       editDay.end},
      {"same start follows",
       edited,
       {entry("s", boundsAt("10:00:00"), boundsAt("10:10:00"))},
       afterDay,
       editDay.start,
       boundsAt("10:00:00")},
  };
  for (const auto& c : cases) {
    const TimerEntryEditBounds bounds(c.entry, c.neighbors, editDay, c.now);
    EXPECT_EQ(bounds.earliestStart, c.earliestStart) << c.name;
    EXPECT_EQ(bounds.latestEnd, c.latestEnd) << c.name;
  }
}

TEST(TimerEntryEditBoundsTest, ValidationMessages) {
  const std::string order = "End must be after start.";
  const std::string early = "Start cannot extend past the previous entry or this day.";
  const std::string late = "End cannot extend past the next entry, this day, or the current time.";
  const TimerEntryEditBounds bounds(edited, {entry("p", boundsAt("08:00:00"), boundsAt("09:00:00"))}, editDay,
                                    boundsAt("11:00:00"));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    TimerEntryInterval interval;
    std::optional<std::string> expected;
  } cases[] = {
      {{boundsAt("09:00:00"), boundsAt("11:00:00")}, std::nullopt},
      {{boundsAt("10:00:00"), boundsAt("10:00:01")}, std::nullopt},
      {{boundsAt("10:00:00"), boundsAt("10:00:00.5")}, order},
      {{boundsAt("10:00:00"), boundsAt("09:59:00")}, order},
      {{boundsAt("08:00:00"), boundsAt("08:00:00")}, order},  // breaks a bound too
      {{Date(nan), boundsAt("10:00:00")}, order},
      {{boundsAt("10:00:00"), Date(std::numeric_limits<double>::infinity())}, order},
      {{boundsAt("08:59:59"), boundsAt("10:00:00")}, early},
      {{boundsAt("10:00:00"), boundsAt("11:00:01")}, late},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bounds.validationMessage(c.interval), c.expected)
        << Iso8601::format(c.interval.start) << " " << Iso8601::format(c.interval.end);
  }
  // The entry's own interval fails when a neighbour starts with it or overlaps its start.
  EXPECT_EQ(TimerEntryEditBounds(edited, {entry("s", boundsAt("10:00:00"), boundsAt("10:05:00"))}, editDay,
                                 afterDay)
                .validationMessage(*edited.interval()),
            late);
  EXPECT_EQ(TimerEntryEditBounds(edited, {entry("o", boundsAt("09:00:00"), boundsAt("10:05:00"))}, editDay,
                                 afterDay)
                .validationMessage(*edited.interval()),
            early);
}

TEST(TimerEntryEditBoundsTest, ResizingSnapsToMinutesWithinTheBounds) {
  using Edge = TimerEntryEditBounds::Edge;
  const TimerEntryInterval interval = *edited.interval();
  const TimerEntryEditBounds open(edited, {}, editDay, afterDay);
  const TimerEntryEditBounds tight(edited, {entry("n", boundsAt("10:45:30"), boundsAt("11:00:00"))}, editDay,
                                   afterDay);
  const TimerEntryEditBounds none(edited, {entry("s", boundsAt("10:00:00"), boundsAt("10:05:00"))}, editDay,
                                  afterDay);
  const TimerEntryEditBounds past(entry("e", boundsAt("10:00:00"), boundsAt("10:30:00")),
                                  {entry("p", boundsAt("09:00:00"), boundsAt("10:40:00"))}, editDay,
                                  afterDay);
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
      {"+31 s", open, Edge::end, 31, {boundsAt("10:00:00"), boundsAt("10:31:00")}},
      {"+30 s half rounds up", open, Edge::end, 30, {boundsAt("10:00:00"), boundsAt("10:31:00")}},
      {"-60 s start", open, Edge::start, -60, {boundsAt("09:59:00"), boundsAt("10:30:00")}},
      {"past the next entry", tight, Edge::end, 3600, {boundsAt("10:00:00"), boundsAt("10:45:30")}},
      {"end before start", open, Edge::end, -7200, {boundsAt("10:00:00"), boundsAt("10:00:01")}},
      {"start after end", open, Edge::start, 7200, {boundsAt("10:29:59"), boundsAt("10:30:00")}},
      {"start before the day", open, Edge::start, -86400, {editDay.start, boundsAt("10:30:00")}},
      {"no room for the end", none, Edge::end, 60, interval},
      {"no room for the start", past, Edge::start, -60, interval},
      {"end held at earliestStart", past, Edge::end, -3600, {boundsAt("10:00:00"), boundsAt("10:40:00")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.bounds.resizing(interval, c.edge, c.seconds), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tallyvane
