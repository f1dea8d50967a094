#pragma once

#include <optional>
#include <string>
#include <vector>

#include "activity/DayCalendarItem.h"
#include "activity/Observation.h"
#include "activity/TrackingDisposition.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// A run of back-to-back observations that share one meaning (disposition, category, project and
// application), optionally clipped to one calendar day. The first record stands for the meaning.
// Built only with at least one record.
struct ActivitySegment {
  std::vector<Observation> records;         // ascending start
  std::optional<DateInterval> dayInterval;  // nothing: not clipped

  bool operator==(const ActivitySegment&) const = default;

  Uuid id() const { return records.front().id; }
  // The first record's start and the last record's end, each clipped to the day.
  Date start() const;
  Date end() const;
  // Seconds of all records inside the day.
  double duration() const;

  TrackingDisposition disposition() const { return records.front().effectiveDisposition(); }
  std::string category() const { return records.front().effectiveCategory(); }
  std::optional<std::string> projectID() const { return records.front().effectiveProjectID(); }
  const std::string& application() const { return records.front().application; }
};

static_assert(DayCalendarItem<ActivitySegment>);

}  // namespace tallyvane
