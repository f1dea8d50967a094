#include <algorithm>
#include <utility>

#include "app/autotrack/ActivityController.h"
#include "app/autotrack/ActivitySyncBatch.h"
#include "app/runtime/RunBlocking.h"
#include "foundation/Cancelled.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "service/TallyvaneActivity.h"

namespace tallyvane {

// The episode sync worker and the application icons it hands on. It sends complete episodes and
// the user's deletions in batches and records what the service accepted; a failure holds back the
// next run. Nothing is shown: the store keeps what was not confirmed.

namespace {

// Without a delay of its own (a refused request, a store error) a failed run waits this long.
constexpr double failureDelay = 300;
constexpr std::int64_t maximumSyncFailures = 7;

}  // namespace

void ActivityController::syncPending() {
  if (shuttingDown_ || connecting_ || !connected_ || authenticationFailed_ || syncWorker_)
    return;
  if (rt::wallDate(*deps_.executor) < syncRetryAfter_ || !store_ || !session_ || !workspaceID_)
    return;
  syncWorker_.start([this, connection = connectionVersion_, store = store_, session = *session_,
                     workspace = *workspaceID_]() -> rt::Task<> {
    try {
      co_await syncRun(connection, store, session, workspace);
    } catch (...) {
      // A stopped run ends quietly; failures were counted inside.
    }
  });
}

rt::Task<> ActivityController::syncRun(std::int64_t connection, Store store, TallyvaneSession session,
                                       std::string workspace) {
  for (;;) {
    co_await rt::checkCancellation();
    if (connectionVersion_ != connection)
      co_return;

    ActivityEpisodeSyncRequest request;
    std::optional<ActivityEpisodeSyncReceipt> receipt;
    std::exception_ptr failure;
    try {
      request = co_await store.call([](ActivityStore& target) { return ActivitySyncBatch::next(target); });
      if (request.episodes.empty() && request.deletedEpisodeIds.empty())
        co_return;

      co_await rt::checkCancellation();
      auto send = rt::runBlocking(*deps_.pools.network, &TallyvaneActivity::sync, client_, request, session,
                                  workspace);
      receipt = co_await std::move(send);

      co_await rt::checkCancellation();
      // An answer for a connection that is gone is not recorded: its work stays pending there.
      if (connectionVersion_ != connection)
        co_return;
      auto mark = [items = request.episodes, deletions = request.deletedEpisodeIds](ActivityStore& target) {
        target.markEpisodesSynced(items);
        target.acknowledgeEpisodeDeletions(deletions);
      };
      co_await store.call(std::move(mark));
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      syncFailed(failure, connection);
      co_return;
    }

    syncFailures_ = 0;
    syncRetryAfter_ = Date::distantPast();
    uploadIcons(receipt->missingApplicationIcons(), session, workspace, connection);
  }
}

void ActivityController::syncFailed(const std::exception_ptr& failure, std::int64_t connection) {
  try {
    std::rethrow_exception(failure);
  } catch (const Cancelled&) {
    return;
  } catch (...) {
  }
  if (followMembershipLoss(failure) || connectionVersion_ != connection)
    return;

  syncFailures_ = std::min(syncFailures_ + 1, maximumSyncFailures);
  std::optional<double> delay;
  bool authentication = false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    delay = ActivitySyncRetryPolicy::availabilityDelay(error, syncFailures_);
    authentication = ActivitySyncRetryPolicy::isAuthenticationFailure(error);
  } catch (...) {
  }
  syncRetryAfter_ = rt::wallDate(*deps_.executor) + delay.value_or(failureDelay);
  if (authentication)
    authenticationFailed_ = true;
}

ApplicationIconUploader& ActivityController::iconUploader() {
  if (!icons_) {
    ApplicationIconLocator locator =
        deps_.iconLocator ? *deps_.iconLocator : ApplicationIconLocator::fromEnvironment();
    icons_ = std::make_unique<ApplicationIconUploader>(*deps_.executor, deps_.pools, std::move(locator));
  }
  return *icons_;
}

void ActivityController::cancelIconUploads() {
  if (icons_)
    icons_->cancel();
}

void ActivityController::uploadIcons(const std::vector<std::string>& bundleIds,
                                     const TallyvaneSession& session, const std::string& workspace,
                                     std::int64_t connection) {
  ApplicationIconUploader& uploader = iconUploader();
  uploader.uploadIcons(bundleIds, client_, session, workspace,
                       [this, connection] { return !shuttingDown_ && connectionVersion_ == connection; });
  iconUpload_ = uploader.iconUpload();
}

}  // namespace tallyvane
