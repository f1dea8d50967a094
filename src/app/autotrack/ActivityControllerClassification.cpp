#include <algorithm>
#include <stdexcept>
#include <utility>

#include "activity/TrackingPolicy.h"
#include "app/autotrack/ActivityController.h"
#include "app/autotrack/ActivityErrorText.h"
#include "app/runtime/RunBlocking.h"
#include "evidence/QelRequest.h"
#include "evidence/SensitiveActivity.h"
#include "foundation/Cancelled.h"
#include "foundation/LinuxWords.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "service/TallyvaneActivity.h"

namespace tallyvane {

// The classification worker: one observation per request, newest first, with a short-lived
// cache of answers to identical requests.

namespace {

constexpr const char* categorizing = "Categorizing activity";
constexpr const char* activitySaved = "Activity saved";
constexpr const char* waitingToRetry = "Waiting to retry";
constexpr const char* needsAttention = "Classification needs attention";
constexpr const char* storageFailed = "Couldn\u2019t update your saved activity. Check available storage.";
constexpr const char* stillBeingOrganized =
    "Some activity is still being organized. Tallyvane will retry automatically.";

// An answer is reused for an identical request this long.
constexpr double cacheLifetime = 600;
// The cache is emptied, not evicted entry by entry, once it holds this many answers.
constexpr std::size_t cacheCapacity = 256;
constexpr std::int64_t maximumAvailabilityFailures = 7;

}  // namespace

void ActivityController::classifyPending() {
  if (shuttingDown_ || connecting_ || contextRefresh_ || classifier_ || !connected_ || authenticationFailed_)
    return;
  if (blockedUntil_ && rt::wallDate(*deps_.executor) < *blockedUntil_)
    return;
  if (!store_ || !session_ || !workspaceID_)
    return;
  WorkerContext context{store_, connectionVersion_, {client_, *session_, *workspaceID_}};
  classifier_.start([this, context]() -> rt::Task<> { co_await classificationPass(context); },
                    [this] { classificationEnded(); });
}

void ActivityController::clearSynchronizationError() {
  if (error_ && error_ == synchronizationError_)
    setError(std::nullopt);
  synchronizationError_.reset();
}

rt::Task<> ActivityController::classificationPass(WorkerContext context) {
  assign(classificationStatus_, std::string(categorizing), &ActivityController::classificationStatusChanged);
  try {
    co_await classifyAll(std::move(context));
  } catch (...) {
    // A cancelled pass ends quietly; classificationEnded still runs.
  }
}

void ActivityController::classificationEnded() {
  if (connected_ && classificationStatus_ == categorizing)
    publish(classificationStatus_, std::string(activitySaved),
            &ActivityController::classificationStatusChanged);
}

rt::Task<ObservationList> ActivityController::storedObservations(Store store) {
  co_return co_await store.call([](ActivityStore& target) { return target.observations(); });
}

rt::Task<> ActivityController::classifyAll(WorkerContext context) {
  ObservationList observations;
  std::exception_ptr failure;
  try {
    observations = co_await storedObservations(context.store);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (!Cancelled::isCancellation(failure) && connectionVersion_ == context.version)
      setError(std::string(storageFailed));
    co_return;
  }
  for (const Observation& observation : observations) {
    if (!observation.awaitsClassification())
      continue;
    const std::stop_token stop = co_await rt::currentStopToken();
    if (stop.stop_requested() || connecting_ || !connected_ || connectionVersion_ != context.version)
      co_return;
    if (observation.nextAttempt && *observation.nextAttempt > rt::wallDate(*deps_.executor))
      continue;
    if (!co_await classifyOne(context, observation))
      co_return;
  }
}

rt::Task<bool> ActivityController::classifyOne(WorkerContext context, Observation copy) {
  ++copy.attempts;
  const std::string key = QelRequest(copy, projects_).fingerprint();

  std::optional<Classification> answer;
  std::exception_ptr failure;
  try {
    const auto hit = classificationCache_.find(key);
    if (hit != classificationCache_.end() && hit->second.expires > rt::wallDate(*deps_.executor)) {
      // The earlier answer stands for this observation too; it cost no new input.
      Classification reused = hit->second.result;
      reused.reusedFromObservationID = hit->second.source;
      reused.inputTokens = 0;
      answer = std::move(reused);
      co_await rt::checkCancellation();
    } else {
      auto call = rt::runBlocking(
          *deps_.pools.network,
          [service = context.service, copy](std::stop_token stop) { return service.classify(copy, stop); });
      TallyvaneActivityResult result = co_await std::move(call);
      co_await rt::checkCancellation();
      if (connectionVersion_ != context.version)
        co_return false;
      co_await applyProjects(result.projects, context.store, context.version);
      co_await rt::checkCancellation();
      if (connectionVersion_ != context.version)
        co_return false;
      if (classificationCache_.size() >= cacheCapacity)
        classificationCache_.clear();
      // Keyed by the projects the answer was given for, which may have just replaced ours.
      classificationCache_[QelRequest(copy, result.projects).fingerprint()] =
          CachedClassification{result.classification, copy.id, rt::wallDate(*deps_.executor) + cacheLifetime};
      co_await rt::checkCancellation();
      answer = std::move(result.classification);
    }
  } catch (...) {
    failure = std::current_exception();
  }

  bool explicitContent = false;
  if (failure) {
    if (Cancelled::isCancellation(failure) || followMembershipLoss(failure))
      co_return false;
    const std::stop_token stop = co_await rt::currentStopToken();
    if (stop.stop_requested() || connectionVersion_ != context.version)
      co_return false;
    recordClassificationFailure(failure, copy);
  } else {
    if (connectionVersion_ != context.version)
      co_return false;
    explicitContent = SensitiveActivity::excludes(*answer);
    copy.disposition = TrackingPolicy::disposition(*answer, projects_);
    copy.classification = std::move(answer);
    copy.failure.reset();
    copy.nextAttempt.reset();
    availabilityFailures_ = 0;
    blockedUntil_.reset();
    clearSynchronizationError();
  }

  std::exception_ptr storeFailure;
  try {
    if (explicitContent) {
      auto write = [id = copy.id](ActivityStore& store) { store.markPrivate(id); };
      co_await context.store.call(std::move(write));
    } else {
      auto write = [copy](ActivityStore& store) { static_cast<void>(store.updateProcessing(copy)); };
      co_await context.store.call(std::move(write));
    }
  } catch (...) {
    storeFailure = std::current_exception();
  }
  if (storeFailure) {
    if (!Cancelled::isCancellation(storeFailure) && connectionVersion_ == context.version)
      setError(std::string(storageFailed));
    co_return false;
  }
  co_await refresh(false);
  co_return !copy.failure.has_value();
}

void ActivityController::recordClassificationFailure(const std::exception_ptr& error, Observation& copy) {
  const Date now = rt::wallDate(*deps_.executor);
  bool transport = false;
  ActivityErrorText::withException(error, [&](const std::exception& caught) {
    if (ActivitySyncRetryPolicy::availabilityDelay(caught, 1))
      availabilityFailures_ = std::min(availabilityFailures_ + 1, maximumAvailabilityFailures);
    ActivitySyncRetryPolicy::recordFailure(caught, copy, availabilityFailures_, now);
    blockedUntil_ = copy.nextAttempt;
    if (ActivitySyncRetryPolicy::isAuthenticationFailure(caught))
      authenticationFailed_ = true;
    transport = ActivitySyncRetryPolicy::isTransportFailure(caught);
  });

  std::string fallback;
  if (!copy.nextAttempt)
    fallback = LinuxWords::sentence("Some activity could not be organized. It is still saved on this Mac.");
  else if (transport)
    fallback =
        LinuxWords::sentence("Your activity is saved on this Mac. Tallyvane will reconnect automatically.");
  else
    fallback = stillBeingOrganized;
  synchronizationError_ = ActivityErrorText::friendlyError(error, fallback);
  setError(synchronizationError_);
  publish(classificationStatus_, std::string(copy.nextAttempt ? waitingToRetry : needsAttention),
          &ActivityController::classificationStatusChanged);
}

}  // namespace tallyvane
