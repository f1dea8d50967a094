#pragma once

#include <QString>

namespace tallyvane {

// The windows the onboarding window reaches: the application shell answers these.
class OnboardingRouter {
 public:
  virtual ~OnboardingRouter() = default;

  // Closes the onboarding window.
  virtual void close() = 0;
  // Opens (or brings up) the window with the scene id `id`, such as "activity".
  virtual void open(const QString& id) = 0;
  // Brings the application to the front.
  virtual void activate() = 0;
  // Whether the desktop shows the application's tray item; without one the application lives in
  // this window on the taskbar, and the last step says so.
  virtual bool trayShown() const { return true; }
};

}  // namespace tallyvane
