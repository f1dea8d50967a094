#include "app/autotrack/EpisodeSyncWorker.h"

#include <algorithm>
#include <utility>

#include "app/autotrack/ActivitySyncBatch.h"
#include "app/runtime/Clock.h"
#include "app/runtime/RunBlocking.h"
#include "foundation/Cancelled.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "service/TallyvaneActivity.h"

namespace tallyvane {

namespace {

// Without a delay of its own (a refused request, a store error) a failed run waits this long.
constexpr double failureDelay = 300;
constexpr std::int64_t maximumSyncFailures = 7;

}  // namespace

EpisodeSyncWorker::EpisodeSyncWorker(rt::TaskScope& scope, rt::Executor& executor, rt::Pools pools,
                                     std::optional<ApplicationIconLocator> iconLocator, Owner owner)
    : executor_(&executor),
      pools_(std::move(pools)),
      iconLocator_(std::move(iconLocator)),
      owner_(std::move(owner)),
      worker_(scope) {}

Date EpisodeSyncWorker::now() const {
  return rt::wallDate(*executor_);
}

void EpisodeSyncWorker::start(WorkerAccount account) {
  mainThread_.check();
  if (worker_.running() || now() < retryAfter_)
    return;
  worker_.start([this, account = std::move(account)]() -> rt::Task<> {
    try {
      co_await run(account);
    } catch (...) {
      // A stopped run ends quietly; failures were counted inside.
    }
  });
}

void EpisodeSyncWorker::cancel() {
  mainThread_.check();
  worker_.cancel();
  iconUpload_.cancel();
  // Every upload of this collection, not only the latest.
  if (icons_)
    icons_->cancel();
}

void EpisodeSyncWorker::collectionOpened() {
  mainThread_.check();
  retryAfter_ = Date::distantPast();
  failures_ = 0;
  if (icons_)
    icons_->collectionOpened();
}

rt::Task<> EpisodeSyncWorker::run(WorkerAccount account) {
  for (;;) {
    co_await rt::checkCancellation();
    if (!owner_.isCurrent(account.connection))
      co_return;

    ActivityEpisodeSyncRequest request;
    std::optional<ActivityEpisodeSyncReceipt> receipt;
    std::exception_ptr failure;
    try {
      request =
          co_await account.store.call([](ActivityStore& target) { return ActivitySyncBatch::next(target); });
      if (request.episodes.empty() && request.deletedEpisodeIds.empty())
        co_return;

      co_await rt::checkCancellation();
      auto send = rt::runBlocking(*pools_.network, &TallyvaneActivity::sync, account.service.client, request,
                                  account.service.session, account.service.workspaceID);
      receipt = co_await std::move(send);

      co_await rt::checkCancellation();
      // An answer for a connection that is gone is not recorded: its work stays pending there.
      if (!owner_.isCurrent(account.connection))
        co_return;
      auto mark = [items = request.episodes, deletions = request.deletedEpisodeIds](ActivityStore& target) {
        target.markEpisodesSynced(items);
        target.acknowledgeEpisodeDeletions(deletions);
      };
      co_await account.store.call(std::move(mark));
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      failed(failure, account.connection);
      co_return;
    }

    failures_ = 0;
    retryAfter_ = Date::distantPast();
    ApplicationIconUploader& uploader = iconUploader();
    uploader.uploadIcons(receipt->missingApplicationIcons(), account.service.client, account.service.session,
                         account.service.workspaceID, [this, connection = account.connection] {
                           return !owner_.isShuttingDown() && owner_.isCurrent(connection);
                         });
    iconUpload_ = uploader.iconUpload();
  }
}

void EpisodeSyncWorker::failed(const std::exception_ptr& failure, std::int64_t connection) {
  if (Cancelled::isCancellation(failure))
    return;
  if (owner_.followMembershipLoss(failure) || !owner_.isCurrent(connection))
    return;

  failures_ = std::min(failures_ + 1, maximumSyncFailures);
  std::optional<double> delay;
  bool authentication = false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    delay = ActivitySyncRetryPolicy::availabilityDelay(error, failures_);
    authentication = ActivitySyncRetryPolicy::isAuthenticationFailure(error);
  } catch (...) {
  }
  retryAfter_ = now() + delay.value_or(failureDelay);
  if (authentication)
    owner_.authenticationFailed();
}

ApplicationIconUploader& EpisodeSyncWorker::iconUploader() {
  if (!icons_) {
    ApplicationIconLocator locator = iconLocator_ ? *iconLocator_ : ApplicationIconLocator::fromEnvironment();
    icons_ = std::make_unique<ApplicationIconUploader>(*executor_, pools_, std::move(locator));
  }
  return *icons_;
}

}  // namespace tallyvane
