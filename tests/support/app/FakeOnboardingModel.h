#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/onboarding/OnboardingModel.h"

namespace tallyvane {

// An onboarding model held in memory. `values` is what it reports; `set` replaces them and
// announces the change. Each operation is recorded by name in `calls` and changes the values the
// way the Auto Track controller does, so a test can walk from step to step.
class FakeOnboardingModel final : public OnboardingModel {
 public:
  struct Values {
    bool connected = false;
    bool connecting = false;
    bool signingIn = false;
    bool setupComplete = false;
    bool autoTrackPostponed = false;
    bool screenPermission = false;
    bool screenReadable = false;
    bool permissionRequested = false;
    bool loginEnabled = false;
    bool runningOutsideApplications = false;
    bool captureDeclined = false;
    std::optional<std::string> error{};
  };

  Values values;
  std::vector<std::string> calls;

  void set(const Values& next);

  bool connected() const override { return values.connected; }
  bool connecting() const override { return values.connecting; }
  bool signingIn() const override { return values.signingIn; }
  bool setupComplete() const override { return values.setupComplete; }
  bool autoTrackPostponed() const override { return values.autoTrackPostponed; }
  bool screenPermission() const override { return values.screenPermission; }
  bool screenReadable() const override { return values.screenReadable; }
  bool permissionRequested() const override { return values.permissionRequested; }
  bool loginEnabled() const override { return values.loginEnabled; }
  bool runningOutsideApplications() const override { return values.runningOutsideApplications; }
  bool captureDeclined() const override { return values.captureDeclined; }
  std::optional<std::string> error() const override { return values.error; }

  void beginSignIn() override;
  void reopenSignIn() override;
  void cancelSignIn() override;
  void requestScreenAccess() override;
  void allowScreenAccess() override;
  void retryCaptureAccess() override;
  void postponeAutoTrack() override;
  void resumeAutoTrackSetup() override;
  void relaunch() override;

 private:
  void record(const char* name, Values next);
};

}  // namespace tallyvane
