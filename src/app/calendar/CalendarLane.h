#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "activity/ActivitySession.h"
#include "app/calendar/CalendarChanger.h"
#include "app/calendar/CalendarSource.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/ThreadChecker.h"
#include "foundation/Calendar.h"
#include "timers/TimerEntry.h"

namespace tallyvane {

// The timer lane's loading loop and the saves and deletions of the calendar, on the main thread's
// runtime, over the lane's part of the calendar's state (changed through the calendar's changer,
// like every other part) and the source's time-entry and activity calls. Main thread only.
//
// Loads and changes never cross: the loop waits in 0.2 s steps while a save, a deletion or a drag
// runs, and drops a load that a change overlapped (the revision moved) and loads again at once.
// A change of an entry names the workspace its entry was loaded for, read when the user acts (the
// release of a drag, a click), so a change the user began before a workspace switch never lands in
// the new workspace; its outcome applies only while the shown day and that workspace are shown.
class CalendarLane {
 public:
  // The day and workspace the calendar shows now are read from `changer`'s state, its day in
  // `calendar`; the executor, the source, the changer and the calendar outlive the lane.
  CalendarLane(rt::Executor& executor, CalendarSource& source, CalendarChanger& changer,
               const Calendar& calendar);
  ~CalendarLane();
  CalendarLane(const CalendarLane&) = delete;
  CalendarLane& operator=(const CalendarLane&) = delete;

  // Starts the loading loop for a day (stopping the previous one). The calendar calls it for
  // every new day or workspace. While paused the lane is emptied and the loop waits for resume().
  void follow(const DateInterval& day);
  // While the calendar is not shown nothing loads: pause() stops the loop, resume() starts it
  // again for the followed day, keeping the entries shown until its first load answers. Saves and
  // deletions under way run to their end either way.
  void pause();
  void resume();
  bool paused() const { return paused_; }

  // A drag of one edge of an entry's block, `translation` pixels down from the press.
  void dragMoved(const TimerEntry& entry, TimerEntryEditBounds::Edge edge, const DateInterval& day,
                 double pointsPerHour, double translation);
  // The release saves a moved draft.
  void dragReleased(const DateInterval& day);
  void dragLost();
  // The handles' accessible increase and decrease: the edge moves by `seconds` and is saved.
  void adjust(const TimerEntry& entry, TimerEntryEditBounds::Edge edge, const DateInterval& day,
              double seconds);

  // Start a save of the draft or a deletion on the runtime.
  void save(const TimerEntry& entry, const DateInterval& day);
  void deleteSelection(std::optional<ActivitySession> activity, std::optional<TimerEntry> timer,
                       const DateInterval& day);

  // The loop and the two changes, for tests that await them.
  rt::Task<> followTimers(DateInterval day);
  rt::Task<> saveSelectedTimer(TimerEntry entry, DateInterval day, std::optional<std::string> workspace);
  rt::Task<> deleteSelected(std::optional<ActivitySession> activity, std::optional<TimerEntry> timer,
                            DateInterval day, std::optional<std::string> workspace);

  Date now() const { return rt::wallDate(*executor_); }

 private:
  const CalendarLaneState& state() const { return changer_.state().lane; }
  // Applies a synchronous transition of the lane's part of the state.
  void update(const std::function<void(CalendarLaneState&)>& change);
  // The shown day's start and the shown workspace.
  TimerLaneKey currentKey() const;
  bool matches(const TimerLaneKey& key) const { return currentKey() == key; }
  // The loop without emptying the lane first.
  rt::Task<> keepLoading(DateInterval day);
  rt::Task<std::optional<std::vector<TimerEntry>>> load(DateInterval day);

  rt::Executor* executor_;
  // The executor's thread (the main thread), where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_{*executor_};
  CalendarSource& source_;
  CalendarChanger& changer_;
  const Calendar& calendar_;
  std::optional<DateInterval> followed_;
  bool paused_ = false;
  rt::TaskHandle loop_;
  // Last: its frames go before the state they use.
  rt::TaskScope tasks_;
};

}  // namespace tallyvane
