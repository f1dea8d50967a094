#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// Pauses for sleep, lock and the session, and the ordered shutdown.

void ActivityController::observeLifecycle() {
  // Sleep, lock, session and display observers (lifecycle pauses, to come).
}

rt::Task<> ActivityController::shutdown() {
  // Stops collection; the full order comes with the pauses.
  shuttingDown_ = true;
  stopCollection();
  co_return;
}

}  // namespace tallyvane
