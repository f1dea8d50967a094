#pragma once

#include <optional>
#include <string>

#include "app/capture/CapturedScreen.h"
#include "app/runtime/Task.h"

namespace tallyvane {

// What Auto Track reads from the desktop, in one place: whether the user's session is in front,
// whether the screen may be read, which application is in front, whether a password is being
// typed, how long the user has been away, the capture itself and the proof of screen access.
// main.cpp hands in the one over the screen capture and the X11 platform (`ScreenCaptureDesktop`);
// tests use `FakeCaptureDesktop`. Main thread only.
class CaptureDesktop {
 public:
  virtual ~CaptureDesktop() = default;

  // The user's session is active and unlocked, and the display shows the desktop.
  virtual bool sessionIsAvailable() = 0;
  // The desktop lets us read the screen now.
  virtual bool screenAccessPreflight() = 0;
  // The front application's identity; empty when none is in front or it has none.
  virtual std::string frontmostIdentity() = 0;
  // A password field has keyboard focus somewhere on the desktop.
  virtual bool secureInputIsOn() = 0;
  // Seconds since the user's last input; none when the desktop cannot say.
  virtual std::optional<double> secondsSinceLastInput() = 0;
  // The evidence of the front window, a JPEG only when asked; fails with CaptureFailure or
  // another error, and with Cancelled when stopped.
  virtual rt::Task<CapturedScreen> capture(bool retainImage) = 0;
  // Returns when screen access is proven; fails with CaptureFailure, the check's own error or
  // Cancelled.
  virtual rt::Task<> validateAccess() = 0;
};

}  // namespace tallyvane
