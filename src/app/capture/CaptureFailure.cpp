#include "app/capture/CaptureFailure.h"

#include <string>

#include "foundation/LinuxWords.h"

namespace tallyvane {

std::string_view CaptureFailure::userText(Case failureCase) {
  switch (failureCase) {
    case Case::permission:
      return LinuxWords::sentence(
          "Screen Recording access is required. Turn it on in System Settings, then reopen Tallyvane.");
    case Case::noWindow:
      return "No visible foreground window is available.";
    case Case::changedApplication:
      return "The foreground application changed during capture.";
    case Case::accessCheckTimedOut:
      return LinuxWords::sentence(
          "macOS has not finished checking screen access. Tallyvane will retry. If this continues, quit and "
          "reopen Tallyvane.");
    case Case::sensitive:
      return "Private activity";
  }
  return "No visible foreground window is available.";
}

CaptureFailure::CaptureFailure(Case failureCase)
    : UserFacingError(std::string(userText(failureCase))), case_(failureCase) {}

}  // namespace tallyvane
