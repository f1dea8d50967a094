#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The front of the episode sync worker (EpisodeSyncWorker).

void ActivityController::syncPending() {
  if (shuttingDown_ || connecting_ || !connected_ || authenticationFailed_)
    return;
  if (!store_ || !session_ || !workspaceID_)
    return;
  sync_.start({connectionVersion_, store_, client_, *session_, *workspaceID_});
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
