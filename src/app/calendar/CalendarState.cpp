#include "app/calendar/CalendarState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tallyvane {

CalendarState::CalendarState(Date now, std::optional<std::string> workspaceID)
    : day(now), workspace(std::move(workspaceID)) {}

void CalendarState::enterCard(const Uuid& id) {
  hoveredID = id;
}

void CalendarState::leaveCard(const Uuid& id) {
  if (hoveredID == id) {
    hoveredID.reset();
  }
}

bool CalendarState::showDay(Date instant, const Calendar& calendar) {
  const bool changed = calendarDayInterval(calendar, instant) != calendarDayInterval(calendar, day);
  day = instant;
  return changed;
}

bool CalendarState::setWorkspace(std::optional<std::string> id) {
  if (id == workspace) {
    return false;
  }
  workspace = std::move(id);
  return true;
}

int CalendarState::zoomPercent() const {
  return static_cast<int>(
      std::round(std::clamp(pointsPerHour, 0.0, maximumPointsPerHour * 10) / defaultPointsPerHour * 100));
}

std::optional<double> CalendarState::zoomed(double delta) const {
  if (std::isnan(delta)) {
    return std::nullopt;
  }
  const double next = std::min(std::max(pointsPerHour + delta, minimumPointsPerHour), maximumPointsPerHour);
  if (next == pointsPerHour) {
    return std::nullopt;
  }
  return next;
}

namespace CalendarSelection {

void selectSession(CalendarLaneState& lane, const Uuid& id) {
  lane.selectedTimerID.reset();
  lane.selectedID = id;
}

void clickCard(CalendarLaneState& lane, const Uuid& id) {
  if (lane.busy()) {
    return;
  }
  const bool wasSelected = lane.selectedID == id;
  lane.resetSelection();
  if (!wasSelected) {
    selectSession(lane, id);
  }
}

InspectorChoice inspectorChoice(const CalendarLaneState& lane, const ActivityDay& shown) {
  if (lane.selectedID && shown.block(*lane.selectedID)) {
    return InspectorChoice::activity;
  }
  if (lane.selectedTimer() != nullptr) {
    return InspectorChoice::timeEntry;
  }
  return InspectorChoice::none;
}

std::string alertNoun(const CalendarLaneState& lane) {
  return lane.selectedTimer() != nullptr ? "time entry" : "activity";
}

std::string alertTitle(const CalendarLaneState& lane) {
  return "Delete " + alertNoun(lane) + "?";
}

}  // namespace CalendarSelection

DateInterval calendarDayInterval(const Calendar& calendar, Date instant) {
  if (std::optional<DateInterval> interval = calendar.dayInterval(instant)) {
    return *interval;
  }
  return DateInterval{instant, instant + 86400};
}

}  // namespace tallyvane
