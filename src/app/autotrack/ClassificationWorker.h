#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activity/Classification.h"
#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "app/autotrack/WorkerAccount.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Pools.h"
#include "app/runtime/StoreHandle.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/TaskSlot.h"
#include "app/runtime/ThreadChecker.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"
#include "store/ActivityStore.h"

namespace tallyvane {

// The classification worker: one observation per request, newest first, with a short-lived cache
// of answers to identical requests and a back-off after failures. It owns the classification
// status the controller publishes. The Auto Track controller owns it and starts it after every
// saved observation, refresh and settings change; main thread only. Declare it before the scope
// it runs in.
class ClassificationWorker {
 public:
  struct CachedClassification {
    Classification result;
    Uuid source;
    Date expires;
  };
  using Cache = std::map<std::string, CachedClassification>;

  // What a pass asks of the controller that started it.
  struct Owner {
    // The connection a pass was started for is still the open one.
    std::function<bool(std::int64_t connection)> isCurrent;
    // A connection is open, and one is being made.
    std::function<bool()> isConnected;
    std::function<bool()> isConnecting;
    // The workspace's projects, which every request carries and every answer is judged by.
    std::function<const std::vector<WorkProject>&()> projects;
    // Keeps the projects an answer came with while `connection` holds (and calls forgetAnswers).
    std::function<rt::Task<>(std::vector<WorkProject> projects, rt::StoreHandle<ActivityStore> store,
                             std::int64_t connection)>
        applyProjects;
    // For a membership loss, starts the membership check and answers true.
    std::function<bool(const std::exception_ptr& error)> followMembershipLoss;
    // The service refused the session (true), or a retry lifted that (false).
    std::function<void(bool refused)> authenticationFailed;
    // Shows a sentence as the controller's error.
    std::function<void(std::string sentence)> showError;
    // The sentence of a failed exchange with the service, shown until one succeeds (none: it
    // succeeded).
    std::function<void(std::optional<std::string> sentence)> synchronizationError;
    // The status changed.
    std::function<void()> statusChanged;
    // Publishes the store's data again after a stored outcome.
    std::function<rt::Task<>()> refresh;
    // Starts a pass when the controller's conditions hold.
    std::function<void()> classifyPending;
  };

  // Runs in `scope` (not touched here, so it may be constructed after this worker).
  ClassificationWorker(rt::TaskScope& scope, rt::Executor& executor, rt::Pools pools, Owner owner);
  ClassificationWorker(const ClassificationWorker&) = delete;
  ClassificationWorker& operator=(const ClassificationWorker&) = delete;

  // Starts a pass unless one is running or the back-off still holds; returns at once.
  void start(WorkerAccount account);
  // The observation with the answer this worker already holds for an identical request applied as
  // a pass would apply it, when a pass could take it now and the answer is not one a pass stores
  // as private time; nothing otherwise. Lifts the back-off like any accepted answer.
  std::optional<Observation> answeredFromCache(Observation copy);
  // Stops the running pass; it ends at its next wait.
  void cancel() const {
    mainThread_.check();
    pass_.cancel();
  }
  // Waits for the running pass's end (none: at once).
  rt::Task<> finished() const { return pass_.finished(); }
  bool running() const { return pass_.running(); }
  // True when a pass started now would read `observations`, the store's list as it stands, find
  // nothing to classify in it and end with the status it already has: its owner may leave it out.
  bool wouldFindNothing(const ObservationList& observations) const;

  // Makes the failed classifications in `store` due again; once stored, the back-off and the
  // refused session are lifted and the owner classifies again. Nothing without a store.
  void retryFailed(rt::StoreHandle<ActivityStore> store, std::int64_t connection);
  // Stops the running pass, forgets every answer and sends the observations under review in
  // `store` back to classification, then the owner classifies again.
  void reclassifyReview(rt::StoreHandle<ActivityStore> store, std::int64_t connection);

  // Another workspace's answers would be wrong here: a collection was opened.
  void collectionOpened();
  // The projects changed: no earlier answer stands.
  void forgetAnswers() {
    mainThread_.check();
    cache_.clear();
  }
  // No pass waits for an earlier failure's delay any more.
  void liftBackOff();
  // No pass starts before `until` (the context refresh's own delay); a later block stays.
  void holdUntil(Date until);
  // Signed out: no answers, no back-off, and the status waits for the service.
  void reset();

  const std::string& status() const { return status_; }
  // No pass before this time (none: no back-off), and the consecutive failures to reach the
  // service that set it.
  const std::optional<Date>& blockedUntil() const { return blockedUntil_; }
  std::int64_t availabilityFailures() const { return availabilityFailures_; }
  const Cache& cache() const { return cache_; }

 private:
  friend struct ActivityControllerAccess;

  rt::Task<> pass(WorkerAccount account);
  // After a pass, however it ended: "Activity saved" unless a failure is shown.
  void passEnded();
  rt::Task<> classifyAll(WorkerAccount account);
  // The pieces of `observations`, in order, that may hold an observation awaiting classification;
  // the others are kept as settled for the next look.
  std::vector<std::shared_ptr<const ObservationList::Elements>> unsettledPieces(
      const ObservationList& observations) const;
  // Classifies one due observation and stores the outcome; false when the pass ends here.
  rt::Task<bool> classifyOne(WorkerAccount account, Observation copy);
  // The cached answer to `copy`'s request while it stands, marked as reused from its source.
  std::optional<Classification> cachedAnswer(const Observation& copy) const;
  // The fingerprint of the request for `copy` under `projects`. A window left as it is asks the
  // same request at every tick, so the last one is kept: building it redacts the text and hashes
  // the whole request.
  std::string requestFingerprint(const Observation& copy, const std::vector<WorkProject>& projects) const;
  // Takes `answer` as the observation's classification and clears the failures.
  void accept(Observation& copy, Classification answer);
  void recordFailure(const std::exception_ptr& error, Observation& copy);
  // A store call of the pass failed: said while its connection is the open one, never for a stop.
  void showStoreFailure(const std::exception_ptr& failure, const WorkerAccount& account);
  // Runs `operation` on the store, then lifts the back-off and the refused session when
  // `endBackOff` and classifies again
  // while the connection holds; a failure shows `failedText`.
  void resetWork(rt::StoreHandle<ActivityStore> store, std::int64_t connection,
                 void (ActivityStore::*operation)(), const char* failedText, bool endBackOff);
  void setStatus(const char* status);
  Date now() const;

  rt::TaskScope* scope_;
  rt::Executor* executor_;
  // The executor's thread (the main thread), where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_{*executor_};
  rt::Pools pools_;
  Owner owner_;
  std::string status_;
  Cache cache_;
  // What the last request fingerprint was computed from (all the request reads) and the result.
  struct LastFingerprint {
    std::string application;
    std::string windowTitle;
    std::string text;
    std::vector<WorkProject> projects;
    std::string fingerprint;
  };
  mutable std::optional<LastFingerprint> lastFingerprint_;
  // The pieces of the list looked at last (by `wouldFindNothing` or a pass) that hold no
  // observation awaiting classification. A piece never changes, so the look at the next list reads only the
  // pieces a refresh made, not every record of the week.
  mutable std::vector<std::shared_ptr<const ObservationList::Elements>> settledPieces_;
  std::optional<Date> blockedUntil_;
  std::int64_t availabilityFailures_ = 0;
  rt::TaskSlot pass_;
};

}  // namespace tallyvane
