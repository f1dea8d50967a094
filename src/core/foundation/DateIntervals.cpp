#include "foundation/DateIntervals.h"

#include <algorithm>

namespace tallyvane::DateIntervals {

void appendUncovered(const DateInterval* covering, const DateInterval* coveringEnd, DateInterval interval,
                     std::vector<DateInterval>& out) {
  Date cursor = interval.start;
  for (; covering != coveringEnd; ++covering) {
    if (!(covering->end > cursor && covering->start < interval.end)) {
      continue;
    }
    if (covering->start > cursor) {
      out.push_back({cursor, min(covering->start, interval.end)});
    }
    cursor = max(cursor, covering->end);
    if (cursor >= interval.end) {
      break;
    }
  }
  if (cursor < interval.end) {
    out.push_back({cursor, interval.end});
  }
}

std::vector<DateInterval> unionOf(const std::vector<DateInterval>& intervals) {
  std::vector<DateInterval> positive;
  positive.reserve(intervals.size());
  for (const DateInterval& interval : intervals) {
    if (interval.duration() > 0) {
      positive.push_back(interval);
    }
  }
  std::stable_sort(positive.begin(), positive.end(),
                   [](const DateInterval& a, const DateInterval& b) { return a.start < b.start; });
  std::vector<DateInterval> merged;
  for (const DateInterval& interval : positive) {
    if (!merged.empty() && interval.start <= merged.back().end) {
      merged.back().end = max(merged.back().end, interval.end);
    } else {
      merged.push_back(interval);
    }
  }
  return merged;
}

std::vector<DateInterval> subtract(const std::vector<DateInterval>& covering, DateInterval interval) {
  std::vector<DateInterval> pieces;
  appendUncovered(covering.data(), covering.data() + covering.size(), interval, pieces);
  return pieces;
}

}  // namespace tallyvane::DateIntervals
