#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The activity context refresh and membership loss.

void ActivityController::refreshContextIfNeeded(bool afterWake) {
  // Starts the context refresh when the schedule says it is due (worker loop, to come).
  (void)afterWake;
}

}  // namespace tallyvane
