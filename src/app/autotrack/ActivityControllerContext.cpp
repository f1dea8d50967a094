#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/autotrack/ActivityController.h"
#include "app/autotrack/ActivityErrorText.h"
#include "app/runtime/RunBlocking.h"
#include "app/system/Preferences.h"
#include "foundation/Cancelled.h"
#include "foundation/LinuxWords.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "service/TallyvaneActivity.h"

namespace tallyvane {

// The activity context refresh: keeps the workspace's projects and name current, takes up work
// deferred while the service was out of reach, and follows a lost membership.

void ActivityController::refreshContextIfNeeded(bool afterWake) {
  if (contextRefresh_ || !contextSchedule_.isDue(rt::wallDate(*deps_.executor), afterWake))
    return;
  std::optional<WorkerAccount> account = workerAccount();
  if (!account)
    return;
  // Classification resumes with the projects now stored.
  contextRefresh_.start(
      [this, context = std::move(*account)]() -> rt::Task<> { co_await contextRefreshTask(context); },
      [this] { classifyPending(); });
}

rt::Task<> ActivityController::contextRefreshTask(WorkerAccount context) {
  try {
    co_await refreshContext(std::move(context));
  } catch (...) {
    // Every outcome was handled inside.
  }
}

rt::Task<> ActivityController::refreshContext(WorkerAccount context) {
  // Classification and a change of context never overlap.
  if (classifier_.running()) {
    classifier_.cancel();
    co_await classifier_.finished();
  }
  const std::stop_token stop = co_await rt::currentStopToken();
  if (stop.stop_requested() || shuttingDown_ || connecting_ || !connected_ ||
      connectionVersion_ != context.connection)
    co_return;

  std::exception_ptr failure;
  try {
    auto call = rt::runBlocking(*deps_.pools.network, [service = context.service](std::stop_token token) {
      return service.connect(token);
    });
    const TallyvaneConnection connection = co_await std::move(call);
    co_await rt::checkCancellation();
    if (connecting_ || connectionVersion_ != context.connection)
      co_return;
    co_await applyProjects(connection.projects, context.store, context.connection);
    if (connectionVersion_ == context.connection) {
      publish(workspaceName_, connection.workspace.name, &ActivityController::workspaceNameChanged);
      if (namespace_)
        deps_.preferences->setString("workspace." + *namespace_, connection.workspace.name);
    }
    co_await rt::checkCancellation();
    if (connectionVersion_ != context.connection)
      co_return;

    const std::int64_t earlierFailures = contextSchedule_.failures();
    const bool recovered = recoveredDeferredWork_;
    const Date now = rt::wallDate(*deps_.executor);
    // Older deferred episodes are taken along once per opened collection.
    auto retry = [now, includeLegacy = !recovered](ActivityStore& store) {
      store.retryDeferredEpisodesAfterConnection(now, includeLegacy);
    };
    co_await context.store.call(std::move(retry));
    // The flag and the schedule belong to this collection; a newer one keeps its own.
    if (connectionVersion_ != context.connection)
      co_return;
    recoveredDeferredWork_ = true;
    contextSchedule_.succeeded(now);
    if (earlierFailures > 0 || !recovered)
      retryClassifications();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    contextRefreshFailed(failure, stop.stop_requested(), context.connection);
    co_return;
  }

  clearSynchronizationError();
  co_await refreshWorkspaces();
  if (!account_)
    co_await loadAccount();
  co_await refresh(false);
}

void ActivityController::contextRefreshFailed(const std::exception_ptr& error, bool stopped,
                                              std::int64_t version) {
  if (Cancelled::isCancellation(error))
    return;
  if (stopped || shuttingDown_ || connecting_ || connectionVersion_ != version)
    return;
  const Date now = rt::wallDate(*deps_.executor);
  ActivityErrorText::withException(
      error, [&](const std::exception& caught) { contextSchedule_.failed(caught, now); });
  // The membership check decides what happens to the workspace; no sentence.
  if (followMembershipLoss(error))
    return;
  ActivityErrorText::withException(error, [&](const std::exception& caught) {
    if (ActivitySyncRetryPolicy::isAuthenticationFailure(caught)) {
      authenticationFailed_ = true;
    } else if (ActivitySyncRetryPolicy::availabilityDelay(caught, 1)) {
      // Classification waits as long as the context does.
      classifier_.holdUntil(contextSchedule_.nextAttempt());
    }
  });
  showSynchronizationError(ActivityErrorText::friendlyError(
      error, std::string(LinuxWords::sentence(
                 "Your activity is saved on this Mac. Tallyvane will reconnect automatically."))));
}

}  // namespace tallyvane
