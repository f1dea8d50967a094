#include "app/autotrack/ClassificationWorker.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "activity/TrackingPolicy.h"
#include "app/autotrack/ActivityErrorText.h"
#include "app/runtime/Clock.h"
#include "app/runtime/RunBlocking.h"
#include "evidence/QelRequest.h"
#include "evidence/SensitiveActivity.h"
#include "foundation/Cancelled.h"
#include "foundation/LinuxWords.h"
#include "foundation/Sha256.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "service/TallyvaneActivityResult.h"

namespace tallyvane {

namespace {

constexpr const char* waitingForService = "Waiting for Tallyvane";
constexpr const char* categorizing = "Categorizing activity";
constexpr const char* activitySaved = "Activity saved";
constexpr const char* waitingToRetry = "Waiting to retry";
constexpr const char* needsAttention = "Classification needs attention";
constexpr const char* storageFailed = "Couldn\u2019t update your saved activity. Check available storage.";
constexpr const char* stillBeingOrganized =
    "Some activity is still being organized. Tallyvane will retry automatically.";
constexpr const char* retryFailedText = "Couldn\u2019t read your saved activity. Try again.";
constexpr const char* reclassifyFailedText = "Couldn\u2019t update your saved activity. Try again.";

// An answer is reused for an identical request this long.
constexpr double cacheLifetime = 600;
// The cache is emptied, not evicted entry by entry, once it holds this many answers.
constexpr std::size_t cacheCapacity = 256;
constexpr std::int64_t maximumAvailabilityFailures = 7;

}  // namespace

ClassificationWorker::ClassificationWorker(rt::TaskScope& scope, rt::Executor& executor, rt::Pools pools,
                                           Owner owner)
    : scope_(&scope),
      executor_(&executor),
      pools_(std::move(pools)),
      owner_(std::move(owner)),
      status_(waitingForService),
      pass_(scope) {}

Date ClassificationWorker::now() const {
  return rt::wallDate(*executor_);
}

void ClassificationWorker::start(WorkerAccount account) {
  mainThread_.check();
  if (pass_.running() || (blockedUntil_ && now() < *blockedUntil_))
    return;
  pass_.start([this, account = std::move(account)]() -> rt::Task<> { co_await pass(account); },
              [this] { passEnded(); });
}

void ClassificationWorker::collectionOpened() {
  mainThread_.check();
  cache_.clear();
  availabilityFailures_ = 0;
}

void ClassificationWorker::liftBackOff() {
  mainThread_.check();
  blockedUntil_.reset();
  availabilityFailures_ = 0;
}

void ClassificationWorker::holdUntil(Date until) {
  mainThread_.check();
  blockedUntil_ = std::max(blockedUntil_.value_or(Date::distantPast()), until);
}

void ClassificationWorker::reset() {
  mainThread_.check();
  cache_.clear();
  liftBackOff();
  status_ = waitingForService;
  owner_.statusChanged();
}

void ClassificationWorker::setStatus(const char* status) {
  status_ = status;
  owner_.statusChanged();
}

rt::Task<> ClassificationWorker::pass(WorkerAccount account) {
  if (status_ != categorizing)
    setStatus(categorizing);
  try {
    co_await classifyAll(std::move(account));
  } catch (...) {
    // A cancelled pass ends quietly; passEnded still runs.
  }
}

void ClassificationWorker::showStoreFailure(const std::exception_ptr& failure, const WorkerAccount& account) {
  if (!Cancelled::isCancellation(failure) && owner_.isCurrent(account.connection))
    owner_.showError(storageFailed);
}

void ClassificationWorker::passEnded() {
  if (owner_.isConnected() && status_ == categorizing)
    setStatus(activitySaved);
}

rt::Task<> ClassificationWorker::classifyAll(WorkerAccount account) {
  ObservationList observations;
  std::exception_ptr failure;
  try {
    observations = co_await account.store.call([](ActivityStore& target) { return target.observations(); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    showStoreFailure(failure, account);
    co_return;
  }
  // A piece the last look found settled holds nothing to classify, and a piece never changes: a
  // pass over a week reads only the pieces a refresh made since.
  const std::vector<std::shared_ptr<const ObservationList::Elements>> pieces = unsettledPieces(observations);
  for (const auto& piece : pieces) {
    for (const std::shared_ptr<const Observation>& shared : *piece) {
      const Observation& observation = *shared;
      if (!observation.awaitsClassification())
        continue;
      const std::stop_token stop = co_await rt::currentStopToken();
      if (stop.stop_requested() || owner_.isConnecting() || !owner_.isConnected() ||
          !owner_.isCurrent(account.connection))
        co_return;
      if (observation.nextAttempt && *observation.nextAttempt > now())
        continue;
      // The list leaves the screen text in the records; the request reads it from this one.
      std::vector<Observation> full;
      try {
        auto read = [ids = std::vector{observation.id}](ActivityStore& target) {
          return target.withScreenText(ids);
        };
        full = co_await account.store.call(std::move(read));
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        showStoreFailure(failure, account);
        co_return;
      }
      if (full.empty())
        continue;
      if (!co_await classifyOne(account, std::move(full.front())))
        co_return;
    }
  }
}

bool ClassificationWorker::wouldFindNothing(const ObservationList& observations) const {
  mainThread_.check();
  // A pass that finds nothing sets "Categorizing activity" and then "Activity saved" again.
  if (pass_.running() || status_ != activitySaved)
    return false;
  return unsettledPieces(observations).empty();
}

std::vector<std::shared_ptr<const ObservationList::Elements>> ClassificationWorker::unsettledPieces(
    const ObservationList& observations) const {
  std::unordered_set<const ObservationList::Elements*> settled;
  settled.reserve(settledPieces_.size());
  for (const auto& piece : settledPieces_)
    settled.insert(piece.get());
  std::vector<std::shared_ptr<const ObservationList::Elements>> next;
  std::vector<std::shared_ptr<const ObservationList::Elements>> unsettled;
  next.reserve(observations.pieces().size());
  for (const auto& piece : observations.pieces()) {
    if (settled.contains(piece.get()) ||
        std::none_of(piece->begin(), piece->end(),
                     [](const auto& observation) { return observation->awaitsClassification(); }))
      next.push_back(piece);
    else
      unsettled.push_back(piece);
  }
  settledPieces_ = std::move(next);
  return unsettled;
}

std::string ClassificationWorker::requestFingerprint(const Observation& copy,
                                                     const std::vector<WorkProject>& projects) const {
  const LastFingerprint* last = lastFingerprint_ ? &*lastFingerprint_ : nullptr;
  if (last && last->application == copy.application && last->windowTitle == copy.windowTitle &&
      last->text == copy.text && last->projects == projects)
    return last->fingerprint;
  std::string fingerprint = QelRequest(copy, projects).fingerprint();
  // A request that could not be encoded gets a new random fingerprint each time, matching nothing.
  if (Sha256::isHex(fingerprint))
    lastFingerprint_ = LastFingerprint{copy.application, copy.windowTitle, copy.text, projects, fingerprint};
  return fingerprint;
}

std::optional<Classification> ClassificationWorker::cachedAnswer(const Observation& copy) const {
  if (cache_.empty())
    return std::nullopt;
  const auto hit = cache_.find(requestFingerprint(copy, owner_.projects()));
  if (hit == cache_.end() || !(hit->second.expires > now()))
    return std::nullopt;
  // The earlier answer stands for this observation too; it cost no new input.
  Classification reused = hit->second.result;
  reused.reusedFromObservationID = hit->second.source;
  reused.inputTokens = 0;
  return reused;
}

void ClassificationWorker::accept(Observation& copy, Classification answer) {
  copy.disposition = TrackingPolicy::disposition(answer, owner_.projects());
  copy.classification = std::move(answer);
  copy.failure.reset();
  copy.nextAttempt.reset();
  liftBackOff();
  owner_.synchronizationError(std::nullopt);
}

std::optional<Observation> ClassificationWorker::answeredFromCache(Observation copy) {
  mainThread_.check();
  const Date at = now();
  if ((blockedUntil_ && at < *blockedUntil_) || !copy.awaitsClassification() ||
      (copy.nextAttempt && *copy.nextAttempt > at))
    return std::nullopt;
  std::optional<Classification> answer = cachedAnswer(copy);
  if (!answer || SensitiveActivity::excludes(*answer))
    return std::nullopt;
  ++copy.attempts;
  accept(copy, std::move(*answer));
  return copy;
}

rt::Task<bool> ClassificationWorker::classifyOne(WorkerAccount account, Observation copy) {
  ++copy.attempts;

  std::optional<Classification> answer;
  std::exception_ptr failure;
  try {
    if (std::optional<Classification> reused = cachedAnswer(copy)) {
      answer = std::move(reused);
      co_await rt::checkCancellation();
    } else {
      auto call = rt::runBlocking(*pools_.network, [service = account.service, copy](std::stop_token stop) {
        return service.classify(copy, stop);
      });
      TallyvaneActivityResult result = co_await std::move(call);
      co_await rt::checkCancellation();
      if (!owner_.isCurrent(account.connection))
        co_return false;
      co_await owner_.applyProjects(result.projects, account.store, account.connection);
      co_await rt::checkCancellation();
      if (!owner_.isCurrent(account.connection))
        co_return false;
      if (cache_.size() >= cacheCapacity)
        cache_.clear();
      // Keyed by the projects the answer was given for, which may have just replaced ours.
      cache_[requestFingerprint(copy, result.projects)] =
          CachedClassification{result.classification, copy.id, now() + cacheLifetime};
      co_await rt::checkCancellation();
      answer = std::move(result.classification);
    }
  } catch (...) {
    failure = std::current_exception();
  }

  bool explicitContent = false;
  if (failure) {
    if (Cancelled::isCancellation(failure) || owner_.followMembershipLoss(failure))
      co_return false;
    const std::stop_token stop = co_await rt::currentStopToken();
    if (stop.stop_requested() || !owner_.isCurrent(account.connection))
      co_return false;
    recordFailure(failure, copy);
  } else {
    if (!owner_.isCurrent(account.connection))
      co_return false;
    explicitContent = SensitiveActivity::excludes(*answer);
    accept(copy, std::move(*answer));
  }

  std::exception_ptr storeFailure;
  try {
    if (explicitContent) {
      auto write = [id = copy.id](ActivityStore& store) { store.markPrivate(id); };
      co_await account.store.call(std::move(write));
    } else {
      auto write = [copy](ActivityStore& store) { static_cast<void>(store.updateProcessing(copy)); };
      co_await account.store.call(std::move(write));
    }
  } catch (...) {
    storeFailure = std::current_exception();
  }
  if (storeFailure) {
    showStoreFailure(storeFailure, account);
    co_return false;
  }
  co_await owner_.refresh();
  co_return !copy.failure.has_value();
}

void ClassificationWorker::recordFailure(const std::exception_ptr& error, Observation& copy) {
  const Date at = now();
  bool transport = false;
  ActivityErrorText::withException(error, [&](const std::exception& caught) {
    if (ActivitySyncRetryPolicy::availabilityDelay(caught, 1))
      availabilityFailures_ = std::min(availabilityFailures_ + 1, maximumAvailabilityFailures);
    ActivitySyncRetryPolicy::recordFailure(caught, copy, availabilityFailures_, at);
    blockedUntil_ = copy.nextAttempt;
    if (ActivitySyncRetryPolicy::isAuthenticationFailure(caught))
      owner_.authenticationFailed(true);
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
  owner_.synchronizationError(ActivityErrorText::friendlyError(error, fallback));
  setStatus(copy.nextAttempt ? waitingToRetry : needsAttention);
}

void ClassificationWorker::retryFailed(rt::StoreHandle<ActivityStore> store, std::int64_t connection) {
  mainThread_.check();
  if (store)
    resetWork(std::move(store), connection, &ActivityStore::retryFailedClassifications, retryFailedText,
              true);
}

void ClassificationWorker::reclassifyReview(rt::StoreHandle<ActivityStore> store, std::int64_t connection) {
  mainThread_.check();
  // The pass's slot empties itself when it ends.
  pass_.cancel();
  cache_.clear();
  if (store)
    resetWork(std::move(store), connection, &ActivityStore::reclassifyReview, reclassifyFailedText, false);
}

void ClassificationWorker::resetWork(rt::StoreHandle<ActivityStore> store, std::int64_t connection,
                                     void (ActivityStore::*operation)(), const char* failedText,
                                     bool endBackOff) {
  scope_->spawn([this, operation, failedText, endBackOff, store = std::move(store),
                 connection]() -> rt::Task<> {
    std::function<void(ActivityStore&)> call = [operation](ActivityStore& target) { (target.*operation)(); };
    std::exception_ptr failure;
    try {
      co_await store.call(std::move(call));
    } catch (...) {
      failure = std::current_exception();
    }
    if (Cancelled::isCancellation(failure) || !owner_.isCurrent(connection))
      co_return;
    if (failure) {
      owner_.showError(failedText);
      co_return;
    }
    if (endBackOff) {
      owner_.authenticationFailed(false);
      liftBackOff();
    }
    co_await owner_.refresh();
    owner_.classifyPending();
  });
}

}  // namespace tallyvane
