#include "app/calendar/TimelineGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "activity/DayCalendarLayout.h"

namespace tallyvane {

std::vector<Date> quarters(const DateInterval& interval) {
  std::vector<Date> marks;
  const double length = interval.duration();
  if (!(length > 0)) {
    return marks;
  }
  for (double offset = 0; offset < length; offset += TimelineGeometry::quarter) {
    marks.push_back(interval.start + offset);
  }
  return marks;
}

DayLayout layoutDay(const ActivityDay& day, double pointsPerHour) {
  const double pps = pointsPerHour / 3600;
  std::vector<ActivitySession> sessions;
  sessions.reserve(day.blocks().size());
  for (const ActivityDay::Block& block : day.blocks()) {
    sessions.push_back(block.session);
  }
  DayLayout layout;
  double bottom = 0;
  for (const auto& placement : DayCalendarLayout::singleColumnPlacements(
           sessions, day.interval(), CalendarState::minimumCardHeight / pps,
           CalendarState::cardSpacing / pps)) {
    layout.cards.push_back({placement.id(), placement.visualOffset * pps, placement.visualDuration * pps});
    bottom = (placement.visualOffset + placement.visualDuration) * pps;
  }
  layout.contentHeight =
      CalendarState::minimumCardHeight + std::max(day.interval().duration() * pps, bottom) + 24;
  return layout;
}

std::optional<Date> initialScrollMark(const ActivityDay& day, Date shown, Date now,
                                      const Calendar& calendar) {
  std::optional<Date> first;
  if (!day.blocks().empty()) {
    first = day.blocks().front().session.start();
  }
  Date target;
  if (calendar.isSameDay(shown, now)) {
    target = now - 3000;
    if (first && *first > target) {
      target = *first;
    }
  } else {
    target = first.value_or(day.interval().start + 28800);
  }
  const Date anchor = target - 300;
  const std::vector<Date> marks = quarters(day.interval());
  for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
    if (*mark <= anchor) {
      return *mark;
    }
  }
  return std::nullopt;
}

int pixel(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::round(value), lowest, highest));
}

}  // namespace tallyvane

namespace tallyvane {

double zoomedScrollOrigin(double origin, double offset, double from, double to) {
  return (origin + offset) * (to / from) - offset;
}

std::optional<double> wheelZoomDelta(double angleX, double angleY, double pixelX, double pixelY, bool control,
                                     bool alt) {
  if (!control && !alt) {
    return std::nullopt;
  }
  const bool precise = pixelX != 0 || pixelY != 0;
  double x = precise ? pixelX : angleX;
  double y = precise ? pixelY : angleY;
  if (alt && y == 0) {
    y = x;
  }
  if (y == 0 || !std::isfinite(y)) {
    return std::nullopt;
  }
  return precise ? y * 3.5 : y / 120 * 28;
}

}  // namespace tallyvane
