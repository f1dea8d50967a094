#pragma once

#include <vector>

#include "foundation/Date.h"

namespace tallyvane {

// Interval arithmetic over stretches of time, with which covered time is measured everywhere.
namespace DateIntervals {

// The union of `intervals` as disjoint intervals of positive length, sorted by start. Touching
// intervals merge; intervals of zero (or negative) length are dropped.
std::vector<DateInterval> unionOf(const std::vector<DateInterval>& intervals);

// The pieces of `interval` that `covering` leaves uncovered, ascending, each of positive length.
// `covering` must already be sorted and disjoint, as `unionOf` gives it; it is walked as given.
std::vector<DateInterval> subtract(const std::vector<DateInterval>& covering, DateInterval interval);

// `subtract` over the range [covering, coveringEnd), appending to `out`: lets a caller walk a
// list it already holds without copying it.
void appendUncovered(const DateInterval* covering, const DateInterval* coveringEnd, DateInterval interval,
                     std::vector<DateInterval>& out);

}  // namespace DateIntervals
}  // namespace tallyvane
