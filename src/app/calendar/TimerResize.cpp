#include "app/calendar/TimerResize.h"

#include <cmath>

namespace tallyvane {

TimerEntryInterval TimerResize::moved(double translation) const {
  const TimerEntryInterval interval =
      entry.interval().value_or(TimerEntryInterval{entry.startedAt, entry.startedAt});
  if (!entry.endedAt || !(pointsPerSecond > 0) || !std::isfinite(pointsPerSecond)) {
    return interval;
  }
  return bounds.resizing(interval, edge, translation / pointsPerSecond);
}

}  // namespace tallyvane
