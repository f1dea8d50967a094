#include <utility>

#include "activity/TallyvaneAPIError.h"
#include "app/autotrack/ActivityController.h"
#include "app/runtime/RunBlocking.h"
#include "app/system/PreferenceKeys.h"
#include "app/system/Preferences.h"
#include "foundation/Cancelled.h"
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane {

// What the day calendar asks of the controller: the day's time entries, their edits, and the
// deletion of recorded activity. Every check runs before the first suspension and is not repeated
// after it; the calendar drops late answers by its own key.

rt::Task<std::optional<std::vector<TimerEntry>>> ActivityController::timerEntries(DateInterval interval) {
  mainThread_.check();
  if (!connected_ || shuttingDown_ || !session_ || !workspaceID_)
    co_return std::nullopt;
  const Date now = rt::wallDate(*deps_.executor);
  std::optional<std::vector<TimerEntry>> entries;
  try {
    auto call = rt::runBlocking(*deps_.pools.network, &TallyvaneClientTimers::timeEntries, client_, interval,
                                *session_, *workspaceID_, now);
    entries = co_await std::move(call);
  } catch (...) {
    // The calendar shows that the day could not be loaded; nothing here changes.
  }
  co_return entries;
}

void ActivityController::requireWorkspace(const std::optional<std::string>& workspaceID) const {
  // One error for a sign-out, a quit and a workspace changed since the calendar asked.
  if (!connected_ || shuttingDown_ || !session_ || !workspaceID_ || !workspaceID ||
      *workspaceID != *workspaceID_)
    throw TallyvaneAPIError::missingToken();
}

rt::Task<TimerEntry> ActivityController::updateTimer(TimerEntry entry, TimerEntryInterval interval,
                                                     std::optional<std::string> workspaceID) {
  mainThread_.check();
  requireWorkspace(workspaceID);
  auto call = rt::runBlocking(*deps_.pools.network, &TallyvaneClientTimers::updateTimeEntry, client_, entry,
                              interval, *session_, *workspaceID_);
  TimerEntry updated = co_await std::move(call);
  refreshTimersAfterChange();
  co_return updated;
}

rt::Task<> ActivityController::deleteTimer(TimerEntry entry, std::optional<std::string> workspaceID) {
  mainThread_.check();
  requireWorkspace(workspaceID);
  auto call = rt::runBlocking(*deps_.pools.network, &TallyvaneClientTimers::deleteTimeEntry, client_, entry,
                              *session_, *workspaceID_);
  co_await std::move(call);
  refreshTimersAfterChange();
}

void ActivityController::refreshTimersAfterChange() {
  // The timer controller folds a request made during its read into one more full read.
  TimerControl* timers = timers_.get();
  tasks_.spawn([timers]() -> rt::Task<> { co_await timers->refresh(true, true); });
}

rt::Task<> ActivityController::deleteActivity(ActivitySession session,
                                              std::optional<std::string> workspaceID) {
  mainThread_.check();
  if (!store_ || workspaceID_ != workspaceID)
    throw Cancelled();
  std::vector<Uuid> ids;
  for (const ActivityEpisode& episode : session.episodes())
    ids.push_back(episode.id);
  // Named first: g++ 12 destroys a by-value capture made inside a co_await expression twice.
  auto remove = [ids](ActivityStore& store) { store.deleteEpisodes(ids); };
  co_await store_.call(std::move(remove));
  co_await refresh(false);
}

void ActivityController::postponeAutoTrack() {
  mainThread_.check();
  publish(autoTrackPostponed_, true, &ActivityController::autoTrackPostponedChanged);
  deps_.preferences->setBool(PreferenceKeys::autoTrackPostponed, true);
}

}  // namespace tallyvane
