#include "app/calendar/CalendarState.h"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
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

void CalendarState::selectSession(const Uuid& id) {
  lane.selectedTimerID.reset();
  lane.selectedID = id;
}

void CalendarState::clickCard(const Uuid& id) {
  if (lane.busy()) {
    return;
  }
  const bool wasSelected = lane.selectedID == id;
  lane.resetSelection();
  if (!wasSelected) {
    selectSession(id);
  }
}

InspectorChoice CalendarState::inspectorChoice(const ActivityDay& shown) const {
  if (lane.selectedID && shown.find(*lane.selectedID) != nullptr) {
    return InspectorChoice::activity;
  }
  if (lane.selectedTimer() != nullptr) {
    return InspectorChoice::timeEntry;
  }
  return InspectorChoice::none;
}

std::string CalendarState::alertNoun() const {
  return lane.selectedTimer() != nullptr ? "time entry" : "activity";
}

std::string CalendarState::alertTitle() const {
  return "Delete " + alertNoun() + "?";
}

Date moveDay(const Calendar& calendar, Date day, int offset) {
  const double seconds = day.unixSeconds();
  // Beyond the zone database's years (and for non-numbers) there is no calendar to ask.
  constexpr double reach = 1e11;
  if (!(std::abs(seconds) < reach)) {
    return day;
  }
  const double whole = std::floor(seconds);
  try {
    const date::sys_seconds instant{std::chrono::seconds(static_cast<std::int64_t>(whole))};
    const date::local_seconds wall = calendar.zone()->to_local(instant) + date::days(offset);
    const date::sys_seconds moved = calendar.zone()->to_sys(wall, date::choose::earliest);
    return Date::fromUnix(static_cast<double>(moved.time_since_epoch().count()) + (seconds - whole));
  } catch (const std::exception&) {
    return day;
  }
}

DateInterval calendarDayInterval(const Calendar& calendar, Date instant) {
  if (std::optional<DateInterval> interval = calendar.dayInterval(instant)) {
    return *interval;
  }
  return DateInterval{instant, instant + 86400};
}

}  // namespace tallyvane
