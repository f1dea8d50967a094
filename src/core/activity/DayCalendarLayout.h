#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "activity/DayCalendarItem.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// Places the timed items of one day on a vertical time axis. Pure functions; bad lengths become 0
// and items with nothing inside the day are dropped, so nothing here fails.
namespace DayCalendarLayout {

// One item placed on the day. Lengths and offsets are seconds from the day's start.
template <DayCalendarItem Item>
struct Placement {
  Item segment;
  double offset = 0;           // clipped start minus the day's start
  double duration = 0;         // real length inside the day, always positive
  double displayDuration = 0;  // at least the minimum display duration
  int column = 0;              // within the item's group
  int columnCount = 1;         // columns the group uses

  Uuid id() const { return dayCalendarItemID(segment); }
  bool operator==(const Placement&) const = default;
};

// A maximal run of placements whose shown extents overlap; shares one column count.
template <DayCalendarItem Item>
struct Group {
  std::vector<Placement<Item>> placements;  // never empty

  Uuid id() const { return placements.front().id(); }
  bool operator==(const Group&) const = default;
};

// A placement stacked in a single column: where its card is drawn and how tall.
template <DayCalendarItem Item>
struct SingleColumnPlacement {
  Placement<Item> placement;
  double visualOffset = 0;
  double visualDuration = 0;

  SingleColumnPlacement(Placement<Item> itemPlacement, double offset, double duration)
      : placement(std::move(itemPlacement)), visualOffset(offset), visualDuration(duration) {}

  Uuid id() const { return placement.id(); }
  bool operator==(const SingleColumnPlacement&) const = default;
};

// A finite length of at least 0 as given; anything else (negative, infinite, NaN) becomes 0.
double sanitizedLength(double seconds);

// Clips the items to `day`, orders them by start (ties by identifier text, stable), gives each a
// column so that items whose shown extents overlap sit side by side, and gathers overlapping items
// into groups. An item is shown at least `minimumDisplayDuration` long, and that shown extent, not
// the real one, keeps its column busy.
template <DayCalendarItem Item>
std::vector<Group<Item>> groups(const std::vector<Item>& items, DateInterval day,
                                double minimumDisplayDuration) {
  const double minimum = sanitizedLength(minimumDisplayDuration);

  struct Key {
    Date start;
    Uuid id;
    std::size_t index;
  };
  std::vector<Key> order;
  order.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    order.push_back({dayCalendarItemStart(items[i]), dayCalendarItemID(items[i]), i});
  }
  // Upper-case hexadecimal text with hyphens at fixed places orders exactly like the identifier's
  // bytes, so the identifiers are compared without writing them out.
  std::stable_sort(order.begin(), order.end(), [](const Key& a, const Key& b) {
    if (a.start != b.start) {
      return a.start < b.start;
    }
    return a.id < b.id;
  });

  std::vector<Group<Item>> result;
  std::vector<Placement<Item>> current;
  int columnCount = 0;
  // Columns whose shown end lies ahead, earliest end first, and columns free again, lowest first.
  using Busy = std::pair<Date, int>;
  std::priority_queue<Busy, std::vector<Busy>, std::greater<Busy>> busy;
  std::set<int> free;

  const auto finishGroup = [&] {
    if (current.empty()) {
      return;
    }
    for (Placement<Item>& placement : current) {
      placement.columnCount = columnCount;
    }
    result.push_back(Group<Item>{std::move(current)});
    current.clear();
    columnCount = 0;
    busy = {};
    free.clear();
  };

  for (const Key& key : order) {
    const Item& item = items[key.index];
    const Date clippedStart = max(key.start, day.start);
    const Date clippedEnd = min(dayCalendarItemEnd(item), day.end);
    if (!(clippedEnd > clippedStart)) {
      continue;
    }
    // Clipped starts only grow along the sorted order, so a column once free stays free.
    while (!busy.empty() && busy.top().first <= clippedStart) {
      free.insert(busy.top().second);
      busy.pop();
    }
    if (columnCount > 0 && busy.empty()) {
      finishGroup();
    }
    const double duration = clippedEnd - clippedStart;
    const double shown = duration <= minimum ? minimum : duration;
    const Date shownEnd = clippedStart + shown;
    int column;
    if (!free.empty()) {
      column = *free.begin();
      free.erase(free.begin());
    } else {
      column = columnCount++;
    }
    busy.emplace(shownEnd, column);
    current.push_back(Placement<Item>{item, clippedStart - day.start, duration, shown, column, 1});
  }
  finishGroup();
  return result;
}

// The placements of all groups, in layout order.
template <DayCalendarItem Item>
std::vector<Placement<Item>> placements(const std::vector<Item>& items, DateInterval day,
                                        double minimumDisplayDuration) {
  std::vector<Placement<Item>> result;
  for (Group<Item>& group : groups(items, day, minimumDisplayDuration)) {
    std::move(group.placements.begin(), group.placements.end(), std::back_inserter(result));
  }
  return result;
}

// Stacks the placements in one column: every card is at least `minimumDisplayDuration` high, never
// starts above its real start, and keeps at least `spacing` from the card before it, pushing
// later cards down where needed.
template <DayCalendarItem Item>
std::vector<SingleColumnPlacement<Item>> singleColumnPlacements(const std::vector<Item>& items,
                                                                DateInterval day,
                                                                double minimumDisplayDuration,
                                                                double spacing) {
  const double minimum = sanitizedLength(minimumDisplayDuration);
  const double gap = sanitizedLength(spacing);
  std::vector<SingleColumnPlacement<Item>> result;
  double cursor = 0;
  for (Placement<Item>& placement : placements(items, day, minimum)) {
    const double top = placement.offset <= cursor ? cursor : placement.offset;
    const double height = minimum <= placement.duration - gap ? placement.duration - gap : minimum;
    cursor = top + height + gap;
    result.emplace_back(std::move(placement), top, height);
  }
  return result;
}

}  // namespace DayCalendarLayout
}  // namespace tallyvane
