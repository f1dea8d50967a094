#include "app/calendar/CalendarLane.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "app/calendar/CalendarLaneText.h"
#include "app/runtime/Sleep.h"
#include "foundation/Cancelled.h"

namespace tallyvane {

using namespace std::chrono_literals;

namespace {

// A new day or workspace: nothing loaded yet.
void emptyLane(CalendarLaneState& state) {
  state.timers.clear();
  state.timersWorkspace.reset();
  state.timerLane = TimerLaneState::loading;
}

}  // namespace

CalendarLane::CalendarLane(rt::Executor& executor, CalendarSource& source, CalendarChanger& changer,
                           const Calendar& calendar)
    : executor_(&executor), source_(source), changer_(changer), calendar_(calendar), tasks_(executor) {}

CalendarLane::~CalendarLane() = default;

void CalendarLane::update(const std::function<void(CalendarLaneState&)>& change) {
  changer_.change([&change](CalendarState& state) { change(state.lane); });
}

TimerLaneKey CalendarLane::currentKey() const {
  const CalendarState& shown = changer_.state();
  return shown.laneKey(calendarDayInterval(calendar_, shown.day));
}

void CalendarLane::follow(const DateInterval& day) {
  mainThread_.check();
  loop_.cancel();
  followed_ = day;
  if (paused_) {
    update([](CalendarLaneState& state) { emptyLane(state); });
    return;
  }
  loop_ = tasks_.spawn([this, day]() -> rt::Task<> { co_await followTimers(day); });
}

void CalendarLane::pause() {
  mainThread_.check();
  paused_ = true;
  loop_.cancel();
}

void CalendarLane::resume() {
  mainThread_.check();
  if (!paused_) {
    return;
  }
  paused_ = false;
  if (followed_) {
    loop_ = tasks_.spawn([this, day = *followed_]() -> rt::Task<> { co_await keepLoading(day); });
  }
}

rt::Task<std::optional<std::vector<TimerEntry>>> CalendarLane::load(DateInterval day) {
  std::optional<std::vector<TimerEntry>> list;
  try {
    list = co_await source_.loadTimers(day);
  } catch (...) {
    // A load that failed in any way is a load without a list.
  }
  co_return list;
}

rt::Task<> CalendarLane::followTimers(DateInterval day) {
  update([](CalendarLaneState& state) { emptyLane(state); });
  co_await keepLoading(day);
}

rt::Task<> CalendarLane::keepLoading(DateInterval day) {
  while (true) {
    co_await rt::checkCancellation();
    if (state().busy()) {
      co_await rt::sleep(rt::Clock::monotonic, 200ms);
      continue;
    }
    const int revision = state().timerRevision;
    const std::optional<std::string> workspace = currentKey().workspace;
    std::optional<std::vector<TimerEntry>> list = co_await load(day);
    co_await rt::checkCancellation();
    if (revision != state().timerRevision || state().busy()) {
      continue;
    }
    update([&](CalendarLaneState& state) {
      if (list) {
        state.applyTimers(std::move(*list));
        state.timersWorkspace = workspace;
        state.timerLane = TimerLaneState::loaded;
      } else if (state.timerLane == TimerLaneState::loading) {
        state.timerLane = TimerLaneState::unavailable;
      }
    });
    if (!day.contains(now())) {
      co_return;
    }
    try {
      co_await rt::sleep(rt::Clock::monotonic, 60s);
    } catch (const Cancelled&) {
      // The loop head ends the task.
    }
  }
}

void CalendarLane::dragMoved(const TimerEntry& entry, TimerEntryEditBounds::Edge edge,
                             const DateInterval& day, double pointsPerHour, double translation) {
  mainThread_.check();
  const Date at = now();
  update(
      [&](CalendarLaneState& state) { state.dragMoved(entry, edge, day, at, pointsPerHour, translation); });
}

void CalendarLane::dragReleased(const DateInterval& day) {
  mainThread_.check();
  std::optional<TimerEntry> toSave;
  update([&](CalendarLaneState& state) { toSave = state.dragReleased(); });
  if (toSave) {
    save(*toSave, day);
  }
}

void CalendarLane::dragLost() {
  mainThread_.check();
  update([](CalendarLaneState& state) { state.dragLost(); });
}

void CalendarLane::adjust(const TimerEntry& entry, TimerEntryEditBounds::Edge edge, const DateInterval& day,
                          double seconds) {
  mainThread_.check();
  if (state().mutationInProgress || !entry.interval()) {
    return;
  }
  const Date at = now();
  update([&](CalendarLaneState& state) {
    state.selectTimer(entry);
    state.timerDraft =
        TimerEntryEditBounds(entry, state.timers, day, at).resizing(*entry.interval(), edge, seconds);
  });
  save(entry, day);
}

void CalendarLane::save(const TimerEntry& entry, const DateInterval& day) {
  mainThread_.check();
  tasks_.spawn([this, entry, day, workspace = state().timersWorkspace]() -> rt::Task<> {
    co_await saveSelectedTimer(entry, day, workspace);
  });
}

void CalendarLane::deleteSelection(std::optional<ActivitySession> activity, std::optional<TimerEntry> timer,
                                   const DateInterval& day) {
  mainThread_.check();
  tasks_.spawn([this, activity = std::move(activity), timer = std::move(timer), day,
                workspace = state().timersWorkspace]() -> rt::Task<> {
    co_await deleteSelected(activity, timer, day, workspace);
  });
}

rt::Task<> CalendarLane::saveSelectedTimer(TimerEntry entry, DateInterval day,
                                           std::optional<std::string> workspace) {
  const CalendarLaneState& lane = state();
  const bool unchanged = entry.interval() && lane.timerDraft == entry.interval();
  if (lane.mutationInProgress || lane.selectedTimerID != entry.id || !lane.timerDraft || unchanged) {
    update([](CalendarLaneState& s) { s.timerPreview.reset(); });
    co_return;
  }
  const TimerEntryInterval draft = *lane.timerDraft;
  if (std::optional<std::string> message =
          TimerEntryEditBounds(entry, lane.timers, day, now()).validationMessage(draft)) {
    update([&](CalendarLaneState& s) {
      s.mutationError = std::move(message);
      s.timerPreview.reset();
    });
    co_return;
  }
  const TimerLaneKey key = TimerLaneKey::of(day, workspace);
  update([&](CalendarLaneState& s) {
    s.mutationInProgress = true;
    s.mutationError.reset();
    s.timerPreview = entry.replacingInterval(draft);
    ++s.timerRevision;
  });
  std::exception_ptr failure;
  try {
    TimerEntry updated = co_await source_.saveTimer(entry, draft, workspace);
    if (matches(key)) {
      update([&](CalendarLaneState& s) {
        std::replace_if(
            s.timers.begin(), s.timers.end(),
            [&](const TimerEntry& loaded) { return loaded.id == updated.id; }, updated);
        s.timerDraft = updated.interval();
      });
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && matches(key)) {
    update([&](CalendarLaneState& s) { s.mutationError = CalendarLaneText::actionMessage(failure); });
    // The lane shows what the service holds before the change is over.
    std::optional<std::vector<TimerEntry>> list = co_await load(day);
    if (list && matches(key)) {
      update([&](CalendarLaneState& s) { s.applyTimers(std::move(*list)); });
    }
  }
  update([](CalendarLaneState& s) {
    s.mutationInProgress = false;
    s.timerPreview.reset();
    ++s.timerRevision;
  });
}

rt::Task<> CalendarLane::deleteSelected(std::optional<ActivitySession> activity,
                                        std::optional<TimerEntry> timer, DateInterval day,
                                        std::optional<std::string> workspace) {
  if (state().mutationInProgress || (!activity && !timer)) {
    co_return;
  }
  // An entry's deletion goes with the workspace it was loaded for; an activity's with the one shown.
  const TimerLaneKey key = TimerLaneKey::of(day, timer ? workspace : currentKey().workspace);
  update([](CalendarLaneState& s) {
    s.mutationInProgress = true;
    s.mutationError.reset();
    ++s.timerRevision;
  });
  std::exception_ptr failure;
  try {
    if (timer) {
      co_await source_.deleteTimer(*timer, workspace);
    } else {
      // An activity's deletion names the workspace the calendar shows when the call is made.
      co_await source_.deleteActivity(*activity, currentKey().workspace);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  update([&](CalendarLaneState& s) {
    if (matches(key)) {
      if (failure) {
        s.mutationError = CalendarLaneText::actionMessage(failure);
      } else {
        if (timer) {
          std::erase_if(s.timers, [&](const TimerEntry& loaded) { return loaded.id == timer->id; });
        }
        s.resetSelection();
      }
    }
    s.mutationInProgress = false;
    ++s.timerRevision;
  });
}

}  // namespace tallyvane
