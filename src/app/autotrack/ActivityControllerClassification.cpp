#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The classification worker.

void ActivityController::classifyPending() {
  // Starts the classifier when work waits (classification worker, to come).
}

}  // namespace tallyvane
