#pragma once

#include <QObject>

#include <functional>

#include "activity/ActivityDay.h"
#include "app/calendar/ActivityDayCache.h"
#include "app/calendar/CalendarLane.h"
#include "app/calendar/CalendarSource.h"
#include "app/calendar/CalendarState.h"
#include "app/calendar/CalendarText.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/ThreadChecker.h"

namespace tallyvane {

// The day calendar's controller: holds the calendar's state and the cache of the shown day's read
// model, turns the widgets' intents into state transitions, follows the source's data and
// workspace, runs the timer lane (CalendarLane, over the source's operations) for the shown day
// and workspace, and ticks on every minute of the wall clock for the current-time marker. Main
// thread only.
class CalendarController final : public QObject {
  Q_OBJECT

 public:
  CalendarController(CalendarSource& source, CalendarText text, rt::Executor& executor,
                     QObject* parent = nullptr);
  ~CalendarController() override;

  const CalendarState& state() const { return state_; }
  // The selection, the lane's entries, drafts and mutations.
  const CalendarLaneState& lane() const { return lane_.state(); }
  CalendarLane& laneController() { return lane_; }
  const CalendarText& text() const { return text_; }
  const Calendar& calendar() const { return text_.calendar(); }
  CalendarSource& source() const { return source_; }
  rt::Executor& executor() const { return executor_; }

  // The wall clock's current instant.
  Date now() const;
  // The calendar day that holds the shown instant.
  DateInterval dayInterval() const;
  // The shown day's read model, built again only for a new day start or data revision.
  const ActivityDay& day();
  // The shown day is today.
  bool showsToday() const;

  // Intents.
  void showDay(Date instant);
  // Whole calendar days back or forth, at the same time of day.
  void moveDay(int offset);
  // The current instant (not its midnight); nothing while today is shown.
  void showToday();
  void clickCard(const Uuid& id);
  void enterCard(const Uuid& id);
  void leaveCard(const Uuid& id);
  void closeInspector();
  // Changes the scale; false when the bounds swallow the change.
  bool setPointsPerHour(double pointsPerHour);
  void setShowingDates(bool showing);
  // The calendar's widget came on screen or left it (its window closed, or another view took its
  // place): the lane loads only while it is shown.
  void setShown(bool shown);
  // Any other change of the calendar's state: applies `change`, then tells the widgets. The
  // lane's state changes through `laneController().update(...)`.
  void change(const std::function<void(CalendarState&)>& change);

 Q_SIGNALS:
  // Any change of the state.
  void stateChanged();
  // The shown calendar day changed (the timeline scrolls to its starting position).
  void dayChanged();
  // The source's data changed (the day's model may be built again).
  void dataChanged();
  // The scale changed, from `from` to `to` points per hour.
  void scaleChanged(double from, double to);
  // A new minute of the wall clock began.
  void minuteChanged();

 private:
  CalendarLane::Operations operations();
  void applyWorkspace();
  void restartLane();
  rt::Task<> tickMinutes();

  CalendarSource& source_;
  CalendarText text_;
  rt::Executor& executor_;
  // The executor's thread (the main thread), where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_{executor_};
  CalendarState state_;
  ActivityDayCache cache_;
  CalendarLane lane_;
  rt::TaskScope tasks_;
};

}  // namespace tallyvane
