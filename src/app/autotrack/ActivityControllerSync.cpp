#include <utility>

#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The front of the episode sync worker (EpisodeSyncWorker).

void ActivityController::syncPending() {
  if (std::optional<WorkerAccount> account = workerAccount())
    sync_.start(std::move(*account));
}

EpisodeSyncWorker::Owner ActivityController::syncOwner() {
  return {
      [this](std::int64_t connection) { return connectionVersion_ == connection; },
      [this] { return shuttingDown_; },
      [this](const std::exception_ptr& error) { return followMembershipLoss(error); },
      [this] { authenticationFailed_ = true; },
  };
}

}  // namespace tallyvane
