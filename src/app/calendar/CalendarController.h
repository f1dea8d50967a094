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
//
// The day follows the source's data only while the calendar is shown: a hidden calendar notes
// that the data changed and takes it in (one `dataChanged`) when it is shown again. A shown one
// takes in the changes of one turn of the loop once (a refresh publishes two lists), and the day
// is built again only when what it holds changed (ActivityDayCache).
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
  // How many days were built (the benchmarks and tests count them).
  std::int64_t daysBuilt() const { return cache_.built(); }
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
  void dataPublished();
  // The source's current revision becomes the day's; `dataChanged` and `stateChanged` follow.
  void takeData();
  void applyWorkspace();
  rt::Task<> tickMinutes();

  CalendarSource& source_;
  CalendarText text_;
  rt::Executor& executor_;
  // The executor's thread (the main thread), where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_{executor_};
  CalendarChanger changer_;
  // The source's revision the day is taken from.
  std::int64_t revision_;
  // Shown until told otherwise, as the lane is.
  bool shown_ = true;
  // The source published data the calendar has not taken in.
  bool stale_ = false;
  bool dataQueued_ = false;
  ActivityDayCache cache_;
  CalendarLane lane_;
  rt::TaskScope tasks_;
};

}  // namespace tallyvane
