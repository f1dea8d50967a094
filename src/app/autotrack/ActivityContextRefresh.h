#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "activity/WorkProject.h"
#include "app/autotrack/ClassificationWorker.h"
#include "app/autotrack/WorkerAccount.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Pools.h"
#include "app/runtime/StoreHandle.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/TaskSlot.h"
#include "app/runtime/ThreadChecker.h"
#include "foundation/Date.h"
#include "service/ActivityContextSyncSchedule.h"
#include "store/ActivityStore.h"

namespace tallyvane {

// The activity context refresh: keeps the workspace's projects and name current, takes up work
// deferred while the service was out of reach, and follows a lost membership. It owns its
// schedule and whether the open collection's older deferred work was taken up. It never overlaps
// a classification pass: it stops the classifier first, and its owner classifies again when it
// ends. The Auto Track controller owns it and starts it from the worker loop and after a wake;
// main thread only. Declare it before the scope it runs in.
class ActivityContextRefresh {
 public:
  // What a refresh asks of the controller that started it.
  struct Owner {
    // The connection a refresh was started for is still the open one.
    std::function<bool(std::int64_t connection)> isCurrent;
    // A connection is open, one is being made, and the application is shutting down.
    std::function<bool()> isConnected;
    std::function<bool()> isConnecting;
    std::function<bool()> isShuttingDown;
    // Keeps the workspace's projects while `connection` holds.
    std::function<rt::Task<>(std::vector<WorkProject> projects, rt::StoreHandle<ActivityStore> store,
                             std::int64_t connection)>
        applyProjects;
    // The workspace's name as the service has it now.
    std::function<void(std::string name)> workspaceNamed;
    // For a membership loss, starts the membership check and answers true.
    std::function<bool(const std::exception_ptr& error)> followMembershipLoss;
    // The service refused the session.
    std::function<void()> authenticationFailed;
    // The sentence of a failed exchange with the service, shown until one succeeds (none: it
    // succeeded).
    std::function<void(std::optional<std::string> sentence)> synchronizationError;
    // After a refresh that succeeded: the workspaces, the account when none is known yet, and the
    // published data.
    std::function<rt::Task<>()> refreshed;
    // After every refresh, however it ended: classification may go on.
    std::function<void()> ended;
  };

  // Runs in `scope` (not touched here, so it may be constructed after this worker).
  ActivityContextRefresh(rt::TaskScope& scope, rt::Executor& executor, rt::Pools pools,
                         ClassificationWorker& classifier, Owner owner);
  ActivityContextRefresh(const ActivityContextRefresh&) = delete;
  ActivityContextRefresh& operator=(const ActivityContextRefresh&) = delete;

  // Starts a refresh when one is due (sooner `afterWake`) and none runs; returns at once.
  void start(WorkerAccount account, bool afterWake);
  // Stops the running refresh; it ends at its next wait.
  void cancel() const {
    mainThread_.check();
    refresh_.cancel();
  }
  // Waits for the running refresh's end (none: at once).
  rt::Task<> finished() const { return refresh_.finished(); }
  bool running() const { return refresh_.running(); }

  // A collection was opened: its schedule starts afresh, and its older deferred work is taken up
  // once more.
  void collectionOpened();
  // The connection itself took up the deferred work at `at` (the older work too unless
  // recoveredDeferredWork): the next refresh is due a full interval later.
  void tookUpDeferredWork(Date at);

  const ActivityContextSyncSchedule& schedule() const { return schedule_; }
  // The open collection's older deferred work was taken up.
  bool recoveredDeferredWork() const { return recoveredDeferredWork_; }

 private:
  rt::Task<> refresh(WorkerAccount account);
  void failed(const std::exception_ptr& error, bool stopped, std::int64_t connection);
  Date now() const;

  rt::Executor* executor_;
  // The executor's thread (the main thread), where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_{*executor_};
  rt::Pools pools_;
  ClassificationWorker* classifier_;
  Owner owner_;
  ActivityContextSyncSchedule schedule_;
  bool recoveredDeferredWork_ = false;
  rt::TaskSlot refresh_;
};

}  // namespace tallyvane
