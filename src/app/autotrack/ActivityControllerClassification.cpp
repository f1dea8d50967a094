#include <utility>

#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The front of the classification worker (ClassificationWorker).

void ActivityController::classifyPending() {
  // Classification and a change of context never overlap.
  if (contextRefresh_.running())
    return;
  if (std::optional<WorkerAccount> account = workerAccount())
    classifier_.start(std::move(*account));
}

void ActivityController::classifyPendingAfter(std::int64_t refreshesBefore) {
  // A refresh since `refreshesBefore` published the store's list: when nothing in it awaits
  // classification (a window left as it is, its closing answered from the cache), a pass would
  // read the list again only to find that.
  if (refreshesPublished_ != refreshesBefore && classifier_.wouldFindNothing(observations_))
    return;
  classifyPending();
}

void ActivityController::retryClassifications() {
  classifier_.retryFailed(store_, connectionVersion_);
}

void ActivityController::reclassifyReview() {
  classifier_.reclassifyReview(store_, connectionVersion_);
}

ClassificationWorker::Owner ActivityController::classifierOwner() {
  return {
      [this](std::int64_t connection) { return connectionVersion_ == connection; },
      [this] { return connected_; },
      [this] { return connecting_; },
      [this]() -> const Projects& { return projects_; },
      [this](Projects projects, Store store, std::int64_t connection) {
        return applyProjects(std::move(projects), std::move(store), connection);
      },
      [this](const std::exception_ptr& error) { return followMembershipLoss(error); },
      [this](bool refused) { authenticationFailed_ = refused; },
      [this](std::string sentence) { setError(std::move(sentence)); },
      [this](OptionalText sentence) {
        if (sentence)
          showSynchronizationError(std::move(*sentence));
        else
          clearSynchronizationError();
      },
      [this] { Q_EMIT classificationStatusChanged(); },
      [this] { return refresh(false); },
      [this] { classifyPending(); },
  };
}

}  // namespace tallyvane
