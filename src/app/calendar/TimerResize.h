#pragma once

#include "timers/TimerEntry.h"
#include "timers/TimerEntryEditBounds.h"

namespace tallyvane {

// An edge drag of a time entry: the entry and its bounds as they were when the drag began, the
// dragged edge and the scale then. Every move starts again from the entry's own interval, so the
// result depends only on the pointer's travel since the press.
struct TimerResize {
  TimerEntry entry;
  TimerEntryEditBounds bounds;
  TimerEntryEditBounds::Edge edge;
  double pointsPerSecond = 0;

  bool operator==(const TimerResize&) const = default;

  // The entry's interval with the edge moved by `translation` pixels (downward is later), on a
  // whole minute within the bounds. An entry without an end, or a scale that is not a positive
  // number, gives the interval unchanged.
  TimerEntryInterval moved(double translation) const;
};

}  // namespace tallyvane
