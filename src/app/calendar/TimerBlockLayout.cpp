#include "app/calendar/TimerBlockLayout.h"

namespace tallyvane {

std::optional<TimerBlockLayout> TimerBlockLayout::place(const TimerEntry& shown, const TimerEntry& stored,
                                                        const DateInterval& day, Date now,
                                                        double pointsPerHour) {
  const Date start = max(day.start, shown.startedAt);
  const Date end = min(day.end, shown.end(now));
  if (!(end > start)) {
    return std::nullopt;
  }
  const double pointsPerSecond = pointsPerHour / 3600;
  TimerBlockLayout layout;
  layout.y = (start - day.start) * pointsPerSecond;
  layout.height = std::max((end - start) * pointsPerSecond, minimumHeight);
  layout.startHandle = stored.isEditable() && !(stored.startedAt < day.start);
  layout.endHandle = stored.isEditable() && !(stored.endedAt.value_or(day.end) > day.end);
  return layout;
}

}  // namespace tallyvane
