#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The episode summary worker.

void ActivityController::summarizePending() {
  // Starts a run when its conditions hold (to come).
}

}  // namespace tallyvane
