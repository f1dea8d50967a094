#include <utility>

#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The front of the episode summary worker (EpisodeSummaryWorker).

void ActivityController::summarizePending() {
  if (std::optional<WorkerAccount> account = workerAccount())
    summaryWorker_.start(std::move(*account));
}

void ActivityController::publishEpisodes(Episodes episodes) {
  // The lists share the records that did not change, so this comparison looks at pointers.
  if (episodes == episodes_)
    return;
  ++dataRevision_;
  publish(episodes_, std::move(episodes), &ActivityController::episodesChanged);
}

EpisodeSummaryWorker::Owner ActivityController::summaryOwner() {
  return {
      [this](std::int64_t connection) { return connectionVersion_ == connection; },
      [this](const std::exception_ptr& error) { return followMembershipLoss(error); },
      [this](std::int64_t connection, Episodes episodes) {
        if (connectionVersion_ == connection)
          publishEpisodes(std::move(episodes));
      },
      [this] { syncPending(); },
  };
}

}  // namespace tallyvane
