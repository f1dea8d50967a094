#pragma once

#include <QObject>

#include <optional>
#include <string>

namespace tallyvane {

// What the onboarding window sees of the Auto Track controller. Everything is read and called on
// the main thread; `changed` fires after any of the values below changes, and the window is drawn
// again from the new values.
class OnboardingModel : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~OnboardingModel() override;

  // Signed in with an open workspace.
  virtual bool connected() const = 0;
  // A connection to the service is being made.
  virtual bool connecting() const = 0;
  // A browser sign-in has been started and is not finished.
  virtual bool signingIn() const = 0;
  // Auto Track setup is complete for the signed-in account.
  virtual bool setupComplete() const = 0;
  virtual bool autoTrackPostponed() const = 0;
  // The capture check passes: on Linux, an X11 session whose screen can be read, and the user
  // gave screen access.
  virtual bool screenPermission() const = 0;
  // The desktop lets the screen be read (an X11 session), whether or not the user gave access.
  virtual bool screenReadable() const = 0;
  // The user asked for screen access in this run.
  virtual bool permissionRequested() const = 0;
  // The application starts at login.
  virtual bool loginEnabled() const = 0;
  // The application runs from a place from which it cannot be set up.
  virtual bool runningOutsideApplications() const = 0;
  // Access was reported, but the validation capture failed.
  virtual bool captureDeclined() const = 0;
  // The controller's latest user-facing sentence; none when there is none.
  virtual std::optional<std::string> error() const = 0;

  virtual void beginSignIn() = 0;
  virtual void reopenSignIn() = 0;
  virtual void cancelSignIn() = 0;
  virtual void requestScreenAccess() = 0;
  // The user gives screen access, then access is checked.
  virtual void allowScreenAccess() = 0;
  virtual void retryCaptureAccess() = 0;
  virtual void postponeAutoTrack() = 0;
  virtual void resumeAutoTrackSetup() = 0;
  virtual void relaunch() = 0;

 Q_SIGNALS:
  void changed();
};

}  // namespace tallyvane
