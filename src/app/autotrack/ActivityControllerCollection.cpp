#include "app/autotrack/ActivityController.h"

namespace tallyvane {

// The collection loop: one observation of the front window every 15 seconds.

void ActivityController::start() {
  // Resumes the collection loop when its conditions hold (collection loop, to come).
}

void ActivityController::stopCollection() {
  // Stops the collection loop and the classifier; closing the open observation comes with the loop.
  ++generation_;
  captureScheduler_.cancelQueuedCapture();
  if (loop_)
    loop_.cancel();
  loop_ = {};
  if (classifier_)
    classifier_.cancel();
  if (recording_)
    publish(recording_, false, &ActivityController::recordingChanged);
}

}  // namespace tallyvane
