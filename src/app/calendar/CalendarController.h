#pragma once

#include <functional>
#include <optional>
#include <string>

#include "activity/ActivityDay.h"
#include "app/calendar/ActivityDayCache.h"
#include "app/calendar/CalendarChanger.h"
#include "app/calendar/CalendarLane.h"
#include "app/calendar/CalendarModel.h"
#include "app/calendar/CalendarSource.h"
#include "app/calendar/CalendarState.h"
#include "app/calendar/CalendarText.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/ThreadChecker.h"

namespace tallyvane {

// The day calendar's controller: the calendar's model over its source and the main thread's
// runtime. It holds the one state (through its changer) and the cache of the shown day's read
// model, turns the widgets' intents into state transitions, follows the source's data and
// workspace, runs the timer lane (CalendarLane) for the shown day and workspace, and ticks on
// every minute of the wall clock for the current-time marker. Main thread only.
class CalendarController final : public CalendarModel {
  Q_OBJECT

 public:
  CalendarController(CalendarSource& source, CalendarText text, rt::Executor& executor,
                     QObject* parent = nullptr);
  ~CalendarController() override;

  const CalendarState& state() const override { return changer_.state(); }
  const CalendarText& text() const override { return text_; }
  Date now() const override;
  const ActivityDay& day() override;
  std::string status() const override;

  void showDay(Date instant) override;
  void moveDay(int offset) override;
  void showToday() override;
  bool setPointsPerHour(double pointsPerHour) override;
  void setShown(bool shown) override;
  void deleteSelection(std::optional<ActivitySession> activity, std::optional<TimerEntry> timer,
                       const DateInterval& day) override;
  void dragMoved(const TimerEntry& entry, TimerEntryEditBounds::Edge edge, const DateInterval& day,
                 double pointsPerHour, double translation) override;
  void dragReleased(const DateInterval& day) override;
  void dragLost() override;
  void adjust(const TimerEntry& entry, TimerEntryEditBounds::Edge edge, const DateInterval& day,
              double seconds) override;
  void saveTimer(const TimerEntry& entry, const DateInterval& day) override;
  void later(std::function<void()> action) override;

  // Any transition of the state, through the one changer; public, so tests stage states with it.
  void change(const std::function<void(CalendarState&)>& transition,
              std::source_location where = std::source_location::current()) override;

 private:
  void applyWorkspace();
  rt::Task<> tickMinutes();

  CalendarSource& source_;
  CalendarText text_;
  rt::Executor& executor_;
  // The executor's thread (the main thread), where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_{executor_};
  CalendarChanger changer_;
  ActivityDayCache cache_;
  CalendarLane lane_;
  rt::TaskScope tasks_;
};

}  // namespace tallyvane
