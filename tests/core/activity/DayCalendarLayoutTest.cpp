#include "activity/DayCalendarLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/NumberedUuid.h"

namespace tallyvane {
namespace {

// A plain item with stored fields; episodes and sessions compute theirs, which the layout reads
// the same way.
struct Item {
  Uuid id;
  Date start;
  Date end;
  bool operator==(const Item&) const = default;
};

// 2026-03-01 00:00:00 UTC.
const Date dayStart = Date::fromUnix(1772323200);
const DateInterval day{dayStart, dayStart + 86400};

Uuid uuid(int n) {
  return numberedUuid(n);
}

double hm(int hours, int minutes) {
  return hours * 3600.0 + minutes * 60.0;
}

Item item(int n, double from, double to) {
  return {uuid(n), dayStart + from, dayStart + to};
}

struct Expected {
  int n;
  double offset;
  double duration;
  double displayDuration;
  int column;
  int columnCount;
};

TEST(DayCalendarLayoutTest, GroupsClipsAndGivesColumns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::vector<Item> items;
    double minimum;
    std::vector<std::vector<Expected>> groups;
  } cases[] = {
      {"nothing", {}, 0, {}},
      {"dropped: outside, touching, empty, reversed",
       {item(1, -hm(2, 0), -hm(1, 0)), item(2, -hm(1, 0), 0), item(3, hm(24, 0), hm(25, 0)),
        item(4, hm(9, 0), hm(9, 0)), item(5, hm(10, 0), hm(9, 0))},
       900,
       {}},
      {"clipped to the first hour", {item(1, -hm(1, 0), hm(1, 0))}, 0, {{{1, 0, 3600, 3600, 0, 1}}}},
      {"clipped to the last hour", {item(1, hm(23, 0), hm(25, 0))}, 0, {{{1, hm(23, 0), 3600, 3600, 0, 1}}}},
      {"back to back without minimum",
       {item(2, hm(9, 10), hm(9, 20)), item(1, hm(9, 0), hm(9, 10))},
       0,
       {{{1, hm(9, 0), 600, 600, 0, 1}}, {{2, hm(9, 10), 600, 600, 0, 1}}}},
      {"short item shown with the minimum overlaps the next",
       {item(1, hm(9, 0), hm(9, 5)), item(2, hm(9, 10), hm(9, 20))},
       900,
       {{{1, hm(9, 0), 300, 900, 0, 2}, {2, hm(9, 10), 600, 900, 1, 2}}}},
      {"a column is reused once free",
       {item(1, hm(9, 0), hm(10, 0)), item(2, hm(9, 30), hm(10, 30)), item(3, hm(10, 0), hm(10, 15))},
       0,
       {{{1, hm(9, 0), 3600, 3600, 0, 2}, {2, hm(9, 30), 3600, 3600, 1, 2}, {3, hm(10, 0), 900, 900, 0, 2}}}},
      {"lowest free column first",
       {item(1, hm(9, 0), hm(9, 30)), item(2, hm(9, 0), hm(11, 0)), item(3, hm(9, 0), hm(9, 20)),
        item(4, hm(9, 40), hm(10, 0))},
       0,
       {{{1, hm(9, 0), 1800, 1800, 0, 3},
         {2, hm(9, 0), 7200, 7200, 1, 3},
         {3, hm(9, 0), 1200, 1200, 2, 3},
         {4, hm(9, 40), 1200, 1200, 0, 3}}}},
      {"equal starts ordered by identifier",
       {item(3, hm(8, 0), hm(8, 30)), item(1, hm(8, 0), hm(8, 10)), item(2, hm(8, 0), hm(8, 20))},
       0,
       {{{1, hm(8, 0), 600, 600, 0, 3}, {2, hm(8, 0), 1200, 1200, 1, 3}, {3, hm(8, 0), 1800, 1800, 2, 3}}}},
      {"negative minimum is 0",
       {item(1, hm(9, 0), hm(9, 10)), item(2, hm(9, 10), hm(9, 20))},
       -5,
       {{{1, hm(9, 0), 600, 600, 0, 1}}, {{2, hm(9, 10), 600, 600, 0, 1}}}},
      {"NaN minimum is 0", {item(1, hm(9, 0), hm(9, 10))}, nan, {{{1, hm(9, 0), 600, 600, 0, 1}}}},
      {"infinite minimum is 0", {item(1, hm(9, 0), hm(9, 10))}, inf, {{{1, hm(9, 0), 600, 600, 0, 1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto groups = DayCalendarLayout::groups(c.items, day, c.minimum);
    ASSERT_EQ(groups.size(), c.groups.size());
    std::vector<Expected> flat;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      ASSERT_EQ(groups[g].placements.size(), c.groups[g].size());
      EXPECT_EQ(groups[g].id(), uuid(c.groups[g].front().n));
      for (std::size_t p = 0; p < groups[g].placements.size(); ++p) {
        const auto& actual = groups[g].placements[p];
        const Expected& expected = c.groups[g][p];
        flat.push_back(expected);
        EXPECT_EQ(actual.id(), uuid(expected.n));
        EXPECT_EQ(actual.offset, expected.offset);
        EXPECT_EQ(actual.duration, expected.duration);
        EXPECT_EQ(actual.displayDuration, expected.displayDuration);
        EXPECT_EQ(actual.column, expected.column);
        EXPECT_EQ(actual.columnCount, expected.columnCount);
      }
    }
    const auto placements = DayCalendarLayout::placements(c.items, day, c.minimum);
    ASSERT_EQ(placements.size(), flat.size());
    for (std::size_t p = 0; p < flat.size(); ++p) {
      EXPECT_EQ(placements[p].id(), uuid(flat[p].n));
    }
  }
}

TEST(DayCalendarLayoutTest, SingleColumnStacksCards) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<Item> items;
    double minimum;
    double spacing;
    std::vector<std::pair<double, double>> cards;  // visual offset, visual duration
  } cases[] = {
      {"nothing", {}, 600, 60, {}},
      {"spacing comes off the real length",
       {item(1, hm(9, 0), hm(9, 30)), item(2, hm(9, 30), hm(10, 0))},
       0,
       60,
       {{hm(9, 0), 1740}, {hm(9, 30), 1740}}},
      {"a tall card pushes the next down",
       {item(1, hm(9, 0), hm(9, 1)), item(2, hm(9, 5), hm(9, 30))},
       600,
       0,
       {{hm(9, 0), 600}, {hm(9, 10), 1500}}},
      {"a pushed card pushes the next in turn",
       {item(1, hm(9, 0), hm(9, 1)), item(2, hm(9, 5), hm(9, 6)), item(3, hm(9, 15), hm(9, 45))},
       600,
       60,
       {{hm(9, 0), 600}, {hm(9, 11), 600}, {hm(9, 22), 1740}}},
      {"shorter than the spacing without minimum",
       {item(1, hm(9, 0), hm(9, 0) + 30)},
       0,
       60,
       {{hm(9, 0), 0}}},
      {"bad spacing is 0",
       {item(1, hm(9, 0), hm(9, 30)), item(2, hm(9, 30), hm(10, 0))},
       -1,
       nan,
       {{hm(9, 0), 1800}, {hm(9, 30), 1800}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cards = DayCalendarLayout::singleColumnPlacements(c.items, day, c.minimum, c.spacing);
    ASSERT_EQ(cards.size(), c.cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(cards[i].visualOffset, c.cards[i].first) << i;
      EXPECT_EQ(cards[i].visualDuration, c.cards[i].second) << i;
      EXPECT_EQ(cards[i].id(), cards[i].placement.segment.id);
    }
  }
}

}  // namespace
}  // namespace tallyvane
