#pragma once

#include "foundation/Date.h"

namespace tallyvane {

// A start and an end of a time entry, as the calendar drafts it. Built from any two dates.
struct TimerEntryInterval {
  Date start;
  Date end;

  bool operator==(const TimerEntryInterval&) const = default;
};

}  // namespace tallyvane
