#pragma once

namespace tallyvane {

// Coalesces collection ticks: a tick that arrives while a capture runs leaves one request behind,
// and however many arrive, at most one more capture follows. Owned and used on one thread.
struct CaptureScheduler {
  bool captureInFlight = false;
  // Only ever true while `captureInFlight` is.
  bool followUpRequested = false;

  bool operator==(const CaptureScheduler&) const = default;

  // True when the caller may capture now; otherwise a follow-up is recorded.
  bool requestCapture();
  // True when the caller must run one more capture; clears both flags. A follow-up is only
  // granted when `allowFollowUp` (recording on, no pause, session available).
  bool finishCapture(bool allowFollowUp);
  // Drops a recorded follow-up; a running capture stays in flight.
  void cancelQueuedCapture();
};

}  // namespace tallyvane
