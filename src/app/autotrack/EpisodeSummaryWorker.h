#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "activity/ActivityEpisode.h"
#include "app/autotrack/WorkerAccount.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Pools.h"
#include "app/runtime/StoreHandle.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/TaskSlot.h"
#include "app/runtime/ThreadChecker.h"
#include "foundation/Uuid.h"
#include "store/ActivityStore.h"

namespace tallyvane {

// The episode summary worker: the service titles and summarises each closed episode, one at a
// time. It shows nothing; a failure sends the episode back to the store's queue with a retry
// kind. The Auto Track controller owns it and starts it after every refresh; main thread only.
// Declare it before the scope it runs in.
class EpisodeSummaryWorker {
 public:
  // What a run asks of the controller that started it.
  struct Owner {
    // The connection a run was started for is still the open one.
    std::function<bool(std::int64_t connection)> isCurrent;
    // For a membership loss, starts the membership check and answers true.
    std::function<bool(const std::exception_ptr& error)> followMembershipLoss;
    // The store's episodes, read after a change, to publish while `connection` holds.
    std::function<void(std::int64_t connection, EpisodeList episodes)> episodesRead;
    // An episode was summarised: the sync worker may send it.
    std::function<void()> summarized;
  };

  // Runs in `scope` (not touched here, so it may be constructed after this worker).
  EpisodeSummaryWorker(rt::TaskScope& scope, rt::Executor& executor, rt::Pools pools, Owner owner);
  EpisodeSummaryWorker(const EpisodeSummaryWorker&) = delete;
  EpisodeSummaryWorker& operator=(const EpisodeSummaryWorker&) = delete;

  // Starts a run unless one is running; returns at once.
  void start(WorkerAccount account);
  // Stops the running run; an episode it was summarising goes back to the queue.
  void cancel() const {
    mainThread_.check();
    run_.cancel();
  }
  // Waits for the running run's end (none: at once), its last store write included.
  rt::Task<> finished() const { return run_.finished(); }
  // The running run (empty when none runs).
  const rt::TaskHandle& running() const { return run_.handle(); }

 private:
  friend struct ActivityControllerAccess;

  rt::Task<> run(WorkerAccount account);
  // An episode whose request cannot be built goes back with the processing back-off, so the
  // episodes behind it are not held up. False when the store would not take it.
  rt::Task<bool> setEpisodeAside(ActivityEpisode episode, rt::StoreHandle<ActivityStore> store);
  rt::Task<> failed(std::exception_ptr failure, ActivityEpisode episode, std::string revision,
                    WorkerAccount account);
  rt::Task<> deferEpisode(rt::StoreHandle<ActivityStore> store, Uuid id, std::string revision,
                          std::optional<double> retryAfter, ActivityEpisodeRetryKind kind);
  // Reads the store's episodes and hands them to the owner.
  rt::Task<> republishEpisodes(rt::StoreHandle<ActivityStore> store, std::int64_t connection);
  Date now() const;

  rt::Executor* executor_;
  // The executor's thread (the main thread), where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_{*executor_};
  rt::Pools pools_;
  Owner owner_;
  rt::TaskSlot run_;
};

}  // namespace tallyvane
