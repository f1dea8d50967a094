#pragma once

#include <optional>
#include <string>
#include <vector>

#include "activity/ActivitySegment.h"
#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"

namespace tallyvane {

// The observation-level view of a day: clipping, runs of back-to-back observations, CSV export.
// `date` picks the calendar day that holds it; without a date (or a day the calendar cannot
// name) nothing is clipped.
namespace ActivityTimeline {

// The observation clipped to the day; never negative. An observation before the day becomes an
// empty interval at the day's start, one after the day an empty interval at its own start.
DateInterval bounds(const Observation& observation, const std::optional<DateInterval>& day);

// Runs of observations of the day with the same meaning, each starting at most one second after
// the run before it ends; newest run first, records inside a run ascending.
std::vector<ActivitySegment> segments(const std::vector<Observation>& observations, std::optional<Date> date,
                                      const Calendar& calendar);

// One row per observation of the day, ascending, every cell quoted and guarded against being
// read as a spreadsheet formula; CRLF line ends.
std::string csv(const std::vector<Observation>& observations, const std::vector<WorkProject>& projects,
                std::optional<Date> date, const Calendar& calendar);

}  // namespace ActivityTimeline
}  // namespace tallyvane
