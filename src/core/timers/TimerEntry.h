#pragma once

#include <optional>
#include <string>

#include "foundation/Date.h"
#include "foundation/StrictJson.h"
#include "timers/TimerEntryInterval.h"

namespace tallyvane {

// One interval of tracked time as the service lists it: running ("active"), "completed" or
// "voided" (deleted on the service); any other status is kept as sent and is none of the three.
struct TimerEntry {
  std::string id;
  std::string clientId;
  std::string projectId;
  std::string projectName;
  std::string clientName;
  std::string color;
  std::string status;
  bool billable = false;
  std::optional<std::string> note;
  Date startedAt;
  std::optional<Date> endedAt;

  bool operator==(const TimerEntry&) const = default;

  bool isRunning() const { return status == "active" && !endedAt; }
  // The end, or for an entry without one the later of its start and `now`.
  Date end(Date now) const;

  // Only a completed entry with an end may be moved or deleted.
  bool isEditable() const { return status == "completed" && endedAt.has_value(); }
  std::optional<TimerEntryInterval> interval() const;
  TimerEntry replacingInterval(const TimerEntryInterval& interval) const;

  // Checks presence and JSON types only; dates by the service's date rule. Throws JsonFormatError.
  static TimerEntry fromJson(const Json& json);
};

}  // namespace tallyvane
