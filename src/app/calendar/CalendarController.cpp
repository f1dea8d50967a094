#include "app/calendar/CalendarController.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "app/runtime/Sleep.h"

namespace tallyvane {

CalendarController::CalendarController(CalendarSource& source, CalendarText text, rt::Executor& executor,
                                       QObject* parent)
    : QObject(parent),
      source_(source),
      text_(std::move(text)),
      executor_(executor),
      state_(rt::wallDate(executor), source.workspace()),
      lane_(executor, operations(), [this] { return state_.laneKey(dayInterval()); }),
      tasks_(executor) {
  connect(&lane_, &CalendarLane::changed, this, &CalendarController::stateChanged);
  connect(&source_, &CalendarSource::dataChanged, this, [this] {
    Q_EMIT dataChanged();
    Q_EMIT stateChanged();
  });
  connect(&source_, &CalendarSource::workspaceChanged, this, &CalendarController::applyWorkspace);
  lane_.follow(dayInterval());
  tasks_.spawn([this]() -> rt::Task<> { co_await tickMinutes(); });
}

CalendarController::~CalendarController() = default;

CalendarLane::Operations CalendarController::operations() {
  // An entry's changes name the workspace it was loaded for, an activity's deletion the workspace
  // the calendar shows when the user acts.
  return CalendarLane::Operations{
      [this](DateInterval interval) { return source_.loadTimers(interval); },
      [this](TimerEntry entry, TimerEntryInterval interval, std::optional<std::string> workspace) {
        return source_.saveTimer(std::move(entry), interval, std::move(workspace));
      },
      [this](TimerEntry entry, std::optional<std::string> workspace) {
        return source_.deleteTimer(std::move(entry), std::move(workspace));
      },
      [this](ActivitySession session) {
        return source_.deleteActivity(std::move(session), state_.workspace);
      },
  };
}

Date CalendarController::now() const {
  return rt::wallDate(executor_);
}

DateInterval CalendarController::dayInterval() const {
  return calendarDayInterval(calendar(), state_.day);
}

const ActivityDay& CalendarController::day() {
  mainThread_.check();
  return cache_.day(dayInterval(), source_.revision(), [this](DateInterval interval) {
    return buildActivityDay(interval, source_.episodes(), source_.observations(), source_.projects());
  });
}

bool CalendarController::showsToday() const {
  return calendar().isSameDay(state_.day, now());
}

void CalendarController::showDay(Date instant) {
  mainThread_.check();
  const bool changed = state_.showDay(instant, calendar());
  if (changed) {
    restartLane();
    Q_EMIT dayChanged();
  }
  Q_EMIT stateChanged();
}

void CalendarController::moveDay(int offset) {
  mainThread_.check();
  showDay(tallyvane::moveDay(calendar(), state_.day, offset));
}

void CalendarController::showToday() {
  mainThread_.check();
  if (!showsToday()) {
    showDay(now());
  }
}

void CalendarController::clickCard(const Uuid& id) {
  mainThread_.check();
  lane_.update([&id](CalendarLaneState& lane) { CalendarSelection::clickCard(lane, id); });
}

void CalendarController::enterCard(const Uuid& id) {
  mainThread_.check();
  change([&id](CalendarState& state) { state.enterCard(id); });
}

void CalendarController::leaveCard(const Uuid& id) {
  mainThread_.check();
  change([&id](CalendarState& state) { state.leaveCard(id); });
}

void CalendarController::closeInspector() {
  mainThread_.check();
  lane_.update([](CalendarLaneState& lane) { lane.closeInspector(); });
}

bool CalendarController::setPointsPerHour(double pointsPerHour) {
  mainThread_.check();
  const double from = state_.pointsPerHour;
  const std::optional<double> next = state_.zoomed(pointsPerHour - from);
  if (!next) {
    return false;
  }
  state_.pointsPerHour = *next;
  Q_EMIT scaleChanged(from, *next);
  Q_EMIT stateChanged();
  return true;
}

void CalendarController::setShowingDates(bool showing) {
  mainThread_.check();
  change([showing](CalendarState& state) { state.showingDates = showing; });
}

void CalendarController::setShown(bool shown) {
  mainThread_.check();
  if (shown) {
    lane_.resume();
  } else {
    lane_.pause();
  }
}

void CalendarController::change(const std::function<void(CalendarState&)>& apply) {
  mainThread_.check();
  apply(state_);
  Q_EMIT stateChanged();
}

void CalendarController::applyWorkspace() {
  if (state_.setWorkspace(source_.workspace())) {
    restartLane();
    Q_EMIT stateChanged();
  }
}

void CalendarController::restartLane() {
  // A new day or workspace: the selection and everything on it go, and the lane loads anew.
  lane_.update([](CalendarLaneState& lane) { lane.resetSelection(); });
  lane_.follow(dayInterval());
}

rt::Task<> CalendarController::tickMinutes() {
  for (;;) {
    const auto nanoseconds = executor_.now(rt::Clock::wall);
    const std::chrono::nanoseconds minute = std::chrono::minutes(1);
    const auto next = (nanoseconds / minute + 1) * minute;
    co_await rt::sleepUntil(rt::Clock::wall, next);
    Q_EMIT minuteChanged();
  }
}

}  // namespace tallyvane
