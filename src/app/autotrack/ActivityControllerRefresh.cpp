#include "app/autotrack/ActivityController.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/runtime/RunBlocking.h"
#include "app/runtime/Sleep.h"
#include "foundation/Calendar.h"
#include "foundation/Cancelled.h"

namespace tallyvane {

// The worker loop and the refresh of the store's data.

namespace {

using namespace std::chrono_literals;

constexpr double maintenanceInterval = 300;
constexpr double retention = 604'800;
constexpr std::int64_t screenshotBudget = 500'000'000;
constexpr rt::Duration periodAfterSetup = 15s;
constexpr rt::Duration periodBeforeSetup = 2s;

}  // namespace

rt::Task<> ActivityController::workerLoop() {
  // The loop lives in this controller's task scope, which ends it together with the controller.
  for (;;) {
    const std::stop_token stop = co_await rt::currentStopToken();
    if (stop.stop_requested())
      co_return;
    co_await refreshPermission();
    const std::int64_t refreshesBefore = refreshesPublished_;
    co_await refresh(false);
    refreshContextIfNeeded(false);
    classifyPendingAfter(refreshesBefore);
    // Before setup the short period takes the screen access check up soon after it can succeed. A
    // screen that cannot be read at all (a Wayland session) stays so for the whole session, and the
    // user's own request checks at once, so then the loop passes as seldom as after setup.
    const bool checkCanSucceed = !setupComplete_ && screenPermission_;
    co_await rt::sleep(rt::Clock::continuous, checkCanSucceed ? periodBeforeSetup : periodAfterSetup);
  }
}

rt::Task<> ActivityController::refresh(bool onlyIfMaintenanceDue) {
  mainThread_.check();
  const Store store = store_;
  const std::int64_t epoch = connectionVersion_;
  const Date now = rt::wallDate(*deps_.executor);

  if (now - lastPrune_ > maintenanceInterval) {
    std::shared_ptr<ActivityCollectionStore> collections = collections_;
    const Date cutoff = now - retention;
    auto prune = rt::runBlocking(*deps_.pools.lowPriority, [collections, cutoff](std::stop_token) {
      collections->prune(cutoff, screenshotBudget);
    });
    std::exception_ptr failure;
    try {
      co_await std::move(prune);
    } catch (...) {
      failure = std::current_exception();
    }
    if (Cancelled::isCancellation(failure))
      std::rethrow_exception(failure);
    if (connectionVersion_ != epoch)
      co_return;
    // A failed run is shown but waits for the usual interval like a good one, and the open
    // account's data is refreshed anyway: one unreadable folder (of another account, or of the
    // older layout) must not stall this account's episodes, summaries and sync.
    lastPrune_ = rt::wallDate(*deps_.executor);
    if (failure)
      setError(std::string(savedActivityUnreadable));
  } else if (onlyIfMaintenanceDue) {
    co_return;
  }
  if (!store)
    co_return;

  const bool sessionAvailable = !deps_.desktop || deps_.desktop->sessionIsAvailable();
  const bool closing = shuttingDown_ || !suspensionReasons_.empty() || !sessionAvailable;
  const Date at = rt::wallDate(*deps_.executor);
  const Calendar calendar = Calendar::current();
  // One turn of the store: the published episodes and observations are of the same moment.
  auto turn = [at, closing, calendar](ActivityStore& target) {
    return target.refreshSnapshot(at, closing, calendar);
  };
  ActivityStore::Snapshot snapshot;
  std::exception_ptr failure;
  try {
    snapshot = co_await store.call(std::move(turn));
  } catch (...) {
    failure = std::current_exception();
  }
  if (Cancelled::isCancellation(failure))
    std::rethrow_exception(failure);
  if (connectionVersion_ != epoch)
    co_return;
  if (failure) {
    setError(std::string(savedActivityUnreadable));
    co_return;
  }

  // The lists share the records that did not change, so these comparisons look at pointers.
  if (observations_ != snapshot.observations) {
    ++dataRevision_;
    publish(observations_, std::move(snapshot.observations), &ActivityController::observationsChanged);
  }
  publishEpisodes(std::move(snapshot.episodes));
  ++refreshesPublished_;
  summarizePending();
  syncPending();
}

}  // namespace tallyvane
