#include "app/calendar/CalendarController.h"

#include <chrono>
#include <cmath>
#include <utility>

#include <QPointer>

#include "app/runtime/Sleep.h"

namespace tallyvane {

CalendarController::CalendarController(CalendarSource& source, CalendarText text, rt::Executor& executor,
                                       QObject* parent)
    : CalendarModel(parent),
      source_(source),
      text_(std::move(text)),
      executor_(executor),
      changer_(executor, CalendarState(rt::wallDate(executor), source.workspace())),
      revision_(source.revision()),
      lane_(executor, source, changer_, text_.calendar()),
      tasks_(executor) {
  connect(&changer_, &CalendarChanger::changed, this, &CalendarModel::stateChanged);
  connect(&source_, &CalendarSource::dataChanged, this, &CalendarController::dataPublished);
  connect(&source_, &CalendarSource::statusChanged, this, &CalendarModel::statusChanged);
  connect(&source_, &CalendarSource::workspaceChanged, this, &CalendarController::applyWorkspace);
  lane_.follow(dayInterval());
  tasks_.spawn([this]() -> rt::Task<> { co_await tickMinutes(); });
}

CalendarController::~CalendarController() = default;

Date CalendarController::now() const {
  return rt::wallDate(executor_);
}

const ActivityDay& CalendarController::day() {
  mainThread_.check();
  return cache_.day(dayInterval(), revision_,
                    {source_.episodes(), source_.observations(), source_.projects()});
}

std::string CalendarController::status() const {
  return source_.status();
}

void CalendarController::showDay(Date instant) {
  mainThread_.check();
  bool changed = false;
  change([&](CalendarState& state) {
    changed = state.showDay(instant, calendar());
    if (changed) {
      // A new day: the selection and everything on it go, and the lane loads anew.
      state.lane.resetSelection();
    }
  });
  if (changed) {
    lane_.follow(dayInterval());
    Q_EMIT dayChanged();
  }
}

void CalendarController::moveDay(int offset) {
  mainThread_.check();
  showDay(tallyvane::moveDay(calendar(), state().day, offset));
}

void CalendarController::showToday() {
  mainThread_.check();
  if (!showsToday()) {
    showDay(now());
  }
}

bool CalendarController::setPointsPerHour(double pointsPerHour) {
  mainThread_.check();
  const double from = state().pointsPerHour;
  const std::optional<double> next = state().zoomed(pointsPerHour - from);
  if (!next) {
    return false;
  }
  change([&](CalendarState& state) {
    state.pointsPerHour = *next;
    // Told before the state's change, so a listener lays the new scale out first.
    Q_EMIT scaleChanged(from, *next);
  });
  return true;
}

void CalendarController::setShown(bool shown) {
  mainThread_.check();
  shown_ = shown;
  if (shown) {
    lane_.resume();
    if (stale_) {
      // Told at once, so the view lays the current data out before its first paint.
      takeData();
    }
  } else {
    lane_.pause();
    cache_.releaseIndex();
  }
}

void CalendarController::deleteSelection(std::optional<ActivitySession> activity,
                                         std::optional<TimerEntry> timer, const DateInterval& day) {
  mainThread_.check();
  lane_.deleteSelection(std::move(activity), std::move(timer), day);
}

void CalendarController::dragMoved(const TimerEntry& entry, TimerEntryEditBounds::Edge edge,
                                   const DateInterval& day, double pointsPerHour, double translation) {
  mainThread_.check();
  lane_.dragMoved(entry, edge, day, pointsPerHour, translation);
}

void CalendarController::dragReleased(const DateInterval& day) {
  mainThread_.check();
  lane_.dragReleased(day);
}

void CalendarController::dragLost() {
  mainThread_.check();
  lane_.dragLost();
}

void CalendarController::adjust(const TimerEntry& entry, TimerEntryEditBounds::Edge edge,
                                const DateInterval& day, double seconds) {
  mainThread_.check();
  lane_.adjust(entry, edge, day, seconds);
}

void CalendarController::saveTimer(const TimerEntry& entry, const DateInterval& day) {
  mainThread_.check();
  lane_.save(entry, day);
}

void CalendarController::later(std::function<void()> action) {
  mainThread_.check();
  executor_.post(std::move(action));
}

void CalendarController::change(const std::function<void(CalendarState&)>& transition,
                                std::source_location where) {
  mainThread_.check(where);
  changer_.change(transition);
}

void CalendarController::dataPublished() {
  if (!shown_) {
    stale_ = true;
    return;
  }
  // A refresh publishes the observations and the episodes one after the other: the calendar
  // takes both in once, after the refresh.
  if (dataQueued_) {
    return;
  }
  dataQueued_ = true;
  QPointer<CalendarController> self(this);
  executor_.post([self] {
    if (!self) {
      return;
    }
    self->dataQueued_ = false;
    if (self->shown_) {
      self->takeData();
    } else {
      self->stale_ = true;
    }
  });
}

void CalendarController::takeData() {
  stale_ = false;
  revision_ = source_.revision();
  Q_EMIT dataChanged();
  Q_EMIT stateChanged();
}

void CalendarController::applyWorkspace() {
  std::optional<std::string> workspace = source_.workspace();
  if (workspace == state().workspace) {
    return;
  }
  // A new workspace: the selection and everything on it go, and the lane loads anew.
  change([&workspace](CalendarState& state) {
    state.setWorkspace(std::move(workspace));
    state.lane.resetSelection();
  });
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
