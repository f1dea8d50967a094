#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The worker loop and the refresh of the store's data.

rt::Task<> ActivityController::refresh(bool onlyIfMaintenanceDue) {
  // Maintenance, republishing and the workers (worker loop, to come).
  (void)onlyIfMaintenanceDue;
  co_return;
}

rt::Task<> ActivityController::workerLoop() {
  // The periodic refresh and classification loop (worker loop, to come).
  co_return;
}

void ActivityController::retryClassifications() {
  // Starts a retry of failed classifications for the open store (worker loop, to come).
}

}  // namespace tallyvane
