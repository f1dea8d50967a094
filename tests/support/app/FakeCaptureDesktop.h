#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/capture/CaptureDesktop.h"
#include "app/capture/CaptureFailure.h"

namespace tallyvane::testing {

// A desktop a test sets by hand: plain values for the quick questions, and the capture and the
// access check as the test's own tasks. Without them a capture finds no window and the access
// check is refused. `preflights` counts the access preflights asked for.
class FakeCaptureDesktop final : public CaptureDesktop {
 public:
  bool session = true;
  bool preflight = true;
  int preflights = 0;
  std::string front;
  bool secureInput = false;
  std::optional<double> idleSeconds = 0.0;
  std::function<rt::Task<CapturedScreen>(bool retainImage)> captureScreen;
  std::function<rt::Task<>()> accessCheck;

  bool sessionIsAvailable() override { return session; }
  bool screenAccessPreflight() override {
    ++preflights;
    return preflight;
  }
  std::string frontmostIdentity() override { return front; }
  bool secureInputIsOn() override { return secureInput; }
  std::optional<double> secondsSinceLastInput() override { return idleSeconds; }
  rt::Task<CapturedScreen> capture(bool retainImage) override {
    if (!captureScreen)
      return noWindow();
    return captureScreen(retainImage);
  }
  rt::Task<> validateAccess() override {
    if (!accessCheck)
      return refused();
    return accessCheck();
  }

 private:
  static rt::Task<CapturedScreen> noWindow() {
    throw CaptureFailure(CaptureFailure::Case::noWindow);
    co_return CapturedScreen{};
  }
  static rt::Task<> refused() {
    throw CaptureFailure(CaptureFailure::Case::permission);
    co_return;
  }
};

}  // namespace tallyvane::testing
