#include "timers/TimerEntryEditBounds.h"

#include <cmath>

namespace tallyvane {
namespace {

Date flooredToSecond(Date date) {
  return Date::fromUnix(std::floor(date.unixSeconds()));
}

// The edge moved by `seconds`, on the nearest whole minute of the clock (halves away from zero).
Date roundedToMinute(Date edge, double seconds) {
  const double moved = (edge + seconds).unixSeconds();
  return Date::fromUnix(std::round(moved / 60) * 60);
}

}  // namespace

TimerEntryEditBounds::TimerEntryEditBounds(const TimerEntry& entry, const std::vector<TimerEntry>& neighbors,
                                           const DateInterval& day, Date now) {
  now = flooredToSecond(now);
  earliestStart = min(entry.startedAt, day.start);
  latestEnd = min(max(entry.endedAt.value_or(day.end), day.end), now);
  for (const TimerEntry& neighbor : neighbors) {
    if (neighbor.id == entry.id || neighbor.status == "voided") {
      continue;
    }
    if (neighbor.startedAt < entry.startedAt) {
      earliestStart = max(earliestStart, neighbor.endedAt.value_or(max(neighbor.startedAt, now)));
    } else {
      latestEnd = min(latestEnd, neighbor.startedAt);
    }
  }
}

std::optional<std::string> TimerEntryEditBounds::validationMessage(const TimerEntryInterval& interval) const {
  const bool finite =
      std::isfinite(interval.start.unixSeconds()) && std::isfinite(interval.end.unixSeconds());
  if (!finite || !(interval.end - interval.start >= minimumDuration)) {
    return "End must be after start.";
  }
  if (interval.start < earliestStart) {
    return "Start cannot extend past the previous entry or this day.";
  }
  if (interval.end > latestEnd) {
    return "End cannot extend past the next entry, this day, or the current time.";
  }
  return std::nullopt;
}

TimerEntryInterval TimerEntryEditBounds::resizing(const TimerEntryInterval& interval, Edge edge,
                                                  double seconds) const {
  if (seconds == 0 || !std::isfinite(seconds)) {
    return interval;
  }
  TimerEntryInterval result = interval;
  if (edge == Edge::end) {
    const Date lower = max(interval.start + minimumDuration, earliestStart);
    if (lower > latestEnd) {
      return interval;
    }
    result.end = max(min(roundedToMinute(interval.end, seconds), latestEnd), lower);
  } else {
    const Date upper = min(interval.end - minimumDuration, latestEnd);
    if (earliestStart > upper) {
      return interval;
    }
    result.start = min(max(roundedToMinute(interval.start, seconds), earliestStart), upper);
  }
  return result;
}

}  // namespace tallyvane
