#pragma once

#include "app/capture/CaptureDesktop.h"
#include "evidence/InputActivity.h"

namespace tallyvane {

class CapturePlatform;
class ScreenCapture;
class SecureInputProbe;

// The desktop as Auto Track reads it, over the screen capture, the platform it captures from, the
// secure input probe and the platform's idle-time query. Every argument outlives this object.
// Main thread only.
class ScreenCaptureDesktop final : public CaptureDesktop {
 public:
  ScreenCaptureDesktop(ScreenCapture& capture, CapturePlatform& platform, SecureInputProbe& secureInput,
                       InputActivity::Query idle);

  bool sessionIsAvailable() override;
  bool screenAccessPreflight() override;
  std::string frontmostIdentity() override;
  bool secureInputIsOn() override;
  std::optional<double> secondsSinceLastInput() override;
  rt::Task<CapturedScreen> capture(bool retainImage) override;
  rt::Task<> validateAccess() override;

 private:
  ScreenCapture& capture_;
  CapturePlatform& platform_;
  SecureInputProbe& secureInput_;
  InputActivity::Query idle_;
};

}  // namespace tallyvane
