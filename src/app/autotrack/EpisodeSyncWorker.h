#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "app/autotrack/ApplicationIconLocator.h"
#include "app/autotrack/ApplicationIconUploader.h"
#include "app/autotrack/WorkerAccount.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Pools.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/TaskSlot.h"
#include "app/runtime/ThreadChecker.h"
#include "foundation/Date.h"

namespace tallyvane {

// The episode sync worker and the application icons it hands on. It sends complete episodes and
// the user's deletions in batches and records what the service accepted; a failure holds back the
// next run. Nothing is shown: the store keeps what was not confirmed. The Auto Track controller
// owns it and starts it after every refresh and summary; main thread only. Declare it before the
// scope it runs in.
class EpisodeSyncWorker {
 public:
  // What a run asks of the controller that started it.
  struct Owner {
    // The connection a run was started for is still the open one.
    std::function<bool(std::int64_t connection)> isCurrent;
    // The application is shutting down.
    std::function<bool()> isShuttingDown;
    // For a membership loss, starts the membership check and answers true.
    std::function<bool(const std::exception_ptr& error)> followMembershipLoss;
    // The service refused the session.
    std::function<void()> authenticationFailed;
  };

  // Runs in `scope` (not touched here, so it may be constructed after this worker).
  EpisodeSyncWorker(rt::TaskScope& scope, rt::Executor& executor, rt::Pools pools,
                    std::optional<ApplicationIconLocator> iconLocator, Owner owner);
  EpisodeSyncWorker(const EpisodeSyncWorker&) = delete;
  EpisodeSyncWorker& operator=(const EpisodeSyncWorker&) = delete;

  // Starts a run unless one is running or the back-off after a failure still holds; returns at once.
  void start(WorkerAccount account);
  // Stops the running sync and every icon upload of the collection.
  void cancel();
  // A collection was opened: no back-off, and every icon may be offered again.
  void collectionOpened();

  // Consecutive failed runs, and no run before this time.
  std::int64_t failures() const { return failures_; }
  Date retryAfter() const { return retryAfter_; }
  // The running sync (empty when none runs).
  const rt::TaskHandle& running() const { return worker_.handle(); }
  // Where accepted syncs hand the icons the service lacks.
  ApplicationIconUploader& iconUploader();

 private:
  rt::Task<> run(WorkerAccount account);
  void failed(const std::exception_ptr& failure, std::int64_t connection);
  Date now() const;

  rt::Executor* executor_;
  // The executor's thread (the main thread), where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_{*executor_};
  rt::Pools pools_;
  std::optional<ApplicationIconLocator> iconLocator_;
  Owner owner_;
  Date retryAfter_ = Date::distantPast();
  std::int64_t failures_ = 0;
  rt::TaskHandle iconUpload_;
  std::unique_ptr<ApplicationIconUploader> icons_;
  rt::TaskSlot worker_;
};

}  // namespace tallyvane
