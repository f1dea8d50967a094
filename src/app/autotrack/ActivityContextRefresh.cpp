#include "app/autotrack/ActivityContextRefresh.h"

#include <utility>

#include "app/autotrack/ActivityErrorText.h"
#include "app/runtime/Clock.h"
#include "app/runtime/RunBlocking.h"
#include "foundation/Cancelled.h"
#include "foundation/LinuxWords.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "service/TallyvaneConnection.h"

namespace tallyvane {

ActivityContextRefresh::ActivityContextRefresh(rt::TaskScope& scope, rt::Executor& executor, rt::Pools pools,
                                               ClassificationWorker& classifier, Owner owner)
    : executor_(&executor),
      pools_(std::move(pools)),
      classifier_(&classifier),
      owner_(std::move(owner)),
      refresh_(scope) {}

Date ActivityContextRefresh::now() const {
  return rt::wallDate(*executor_);
}

void ActivityContextRefresh::start(WorkerAccount account, bool afterWake) {
  mainThread_.check();
  if (refresh_.running() || !schedule_.isDue(now(), afterWake))
    return;
  refresh_.start(
      [this, account = std::move(account)]() -> rt::Task<> {
        try {
          co_await refresh(account);
        } catch (...) {
          // Every outcome was handled inside.
        }
      },
      [this] { owner_.ended(); });
}

void ActivityContextRefresh::collectionOpened() {
  mainThread_.check();
  schedule_ = ActivityContextSyncSchedule();
  recoveredDeferredWork_ = false;
}

void ActivityContextRefresh::tookUpDeferredWork(Date at) {
  mainThread_.check();
  recoveredDeferredWork_ = true;
  schedule_.succeeded(at);
}

rt::Task<> ActivityContextRefresh::refresh(WorkerAccount account) {
  // Classification and a change of context never overlap.
  if (classifier_->running()) {
    classifier_->cancel();
    co_await classifier_->finished();
  }
  const std::stop_token stop = co_await rt::currentStopToken();
  if (stop.stop_requested() || owner_.isShuttingDown() || owner_.isConnecting() || !owner_.isConnected() ||
      !owner_.isCurrent(account.connection))
    co_return;

  std::exception_ptr failure;
  try {
    auto call = rt::runBlocking(*pools_.network, [service = account.service](std::stop_token token) {
      return service.connect(token);
    });
    const TallyvaneConnection connection = co_await std::move(call);
    co_await rt::checkCancellation();
    if (owner_.isConnecting() || !owner_.isCurrent(account.connection))
      co_return;
    co_await owner_.applyProjects(connection.projects, account.store, account.connection);
    if (owner_.isCurrent(account.connection))
      owner_.workspaceNamed(connection.workspace.name);
    co_await rt::checkCancellation();
    if (!owner_.isCurrent(account.connection))
      co_return;

    const std::int64_t earlierFailures = schedule_.failures();
    const bool recovered = recoveredDeferredWork_;
    const Date at = now();
    // Older deferred episodes are taken along once per opened collection.
    auto retry = [at, includeLegacy = !recovered](ActivityStore& store) {
      store.retryDeferredEpisodesAfterConnection(at, includeLegacy);
    };
    co_await account.store.call(std::move(retry));
    // The flag and the schedule belong to this collection; a newer one keeps its own.
    if (!owner_.isCurrent(account.connection))
      co_return;
    tookUpDeferredWork(at);
    if (earlierFailures > 0 || !recovered)
      classifier_->retryFailed(account.store, account.connection);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    failed(failure, stop.stop_requested(), account.connection);
    co_return;
  }

  owner_.synchronizationError(std::nullopt);
  co_await owner_.refreshed();
}

void ActivityContextRefresh::failed(const std::exception_ptr& error, bool stopped, std::int64_t connection) {
  if (Cancelled::isCancellation(error))
    return;
  if (stopped || owner_.isShuttingDown() || owner_.isConnecting() || !owner_.isCurrent(connection))
    return;
  const Date at = now();
  ActivityErrorText::withException(error,
                                   [&](const std::exception& caught) { schedule_.failed(caught, at); });
  // The membership check decides what happens to the workspace; no sentence.
  if (owner_.followMembershipLoss(error))
    return;
  ActivityErrorText::withException(error, [&](const std::exception& caught) {
    if (ActivitySyncRetryPolicy::isAuthenticationFailure(caught)) {
      owner_.authenticationFailed();
    } else if (ActivitySyncRetryPolicy::availabilityDelay(caught, 1)) {
      // Classification waits as long as the context does.
      classifier_->holdUntil(schedule_.nextAttempt());
    }
  });
  owner_.synchronizationError(ActivityErrorText::friendlyError(
      error, std::string(LinuxWords::sentence(
                 "Your activity is saved on this Mac. Tallyvane will reconnect automatically."))));
}

}  // namespace tallyvane
