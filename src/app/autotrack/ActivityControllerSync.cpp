#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The episode sync worker and the application icons it hands on.

void ActivityController::syncPending() {
  // Starts a run when its conditions hold (to come).
}

}  // namespace tallyvane
