#include "evidence/CaptureScheduler.h"

namespace tallyvane {

bool CaptureScheduler::requestCapture() {
  if (captureInFlight) {
    followUpRequested = true;
    return false;
  }
  captureInFlight = true;
  return true;
}

bool CaptureScheduler::finishCapture(bool allowFollowUp) {
  if (!captureInFlight) {
    return false;
  }
  const bool followUp = allowFollowUp && followUpRequested;
  captureInFlight = false;
  followUpRequested = false;
  return followUp;
}

void CaptureScheduler::cancelQueuedCapture() {
  followUpRequested = false;
}

}  // namespace tallyvane
