#include "app/calendar/ActivityCalendarSource.h"

#include <utility>

#include "app/autotrack/ActivityController.h"

namespace tallyvane {

ActivityCalendarSource::ActivityCalendarSource(ActivityController& controller, QObject* parent)
    : CalendarSource(parent), controller_(controller) {
  for (auto signal : {&ActivityController::observationsChanged, &ActivityController::episodesChanged,
                      &ActivityController::projectsChanged}) {
    connect(&controller_, signal, this, &CalendarSource::dataChanged);
  }
  connect(&controller_, &ActivityController::recordingChanged, this, &CalendarSource::statusChanged);
  connect(&controller_, &ActivityController::statusChanged, this, &CalendarSource::statusChanged);
  connect(&controller_, &ActivityController::workspaceIDChanged, this, &CalendarSource::workspaceChanged);
}

const CalendarSource::Observations& ActivityCalendarSource::observations() const {
  return controller_.observations();
}

const CalendarSource::Episodes& ActivityCalendarSource::episodes() const {
  return controller_.episodes();
}

const CalendarSource::Projects& ActivityCalendarSource::projects() const {
  return controller_.projects();
}

std::int64_t ActivityCalendarSource::revision() const {
  return controller_.dataRevision();
}

std::string ActivityCalendarSource::status() const {
  return controller_.recording() ? std::string("Active") : controller_.status();
}

std::optional<std::string> ActivityCalendarSource::workspace() const {
  return controller_.workspaceID();
}

rt::Task<std::optional<std::vector<TimerEntry>>> ActivityCalendarSource::loadTimers(DateInterval interval) {
  return controller_.timerEntries(interval);
}

rt::Task<TimerEntry> ActivityCalendarSource::saveTimer(TimerEntry entry, TimerEntryInterval interval,
                                                       std::optional<std::string> workspace) {
  return controller_.updateTimer(std::move(entry), interval, std::move(workspace));
}

rt::Task<> ActivityCalendarSource::deleteTimer(TimerEntry entry, std::optional<std::string> workspace) {
  return controller_.deleteTimer(std::move(entry), std::move(workspace));
}

rt::Task<> ActivityCalendarSource::deleteActivity(ActivitySession session,
                                                  std::optional<std::string> workspace) {
  return controller_.deleteActivity(std::move(session), std::move(workspace));
}

}  // namespace tallyvane
