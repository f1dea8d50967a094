#pragma once

#include "app/onboarding/OnboardingModel.h"

namespace tallyvane {

// Stands in for the controller while none is built: not connected, nothing in progress, and every
// action does nothing. The onboarding window shows its sign-in step over it.
class DisconnectedOnboardingModel final : public OnboardingModel {
 public:
  using OnboardingModel::OnboardingModel;

  bool connected() const override { return false; }
  bool connecting() const override { return false; }
  bool signingIn() const override { return false; }
  bool setupComplete() const override { return false; }
  bool autoTrackPostponed() const override { return false; }
  bool screenPermission() const override { return false; }
  bool permissionRequested() const override { return false; }
  bool loginEnabled() const override { return false; }
  bool runningOutsideApplications() const override { return false; }
  bool captureDeclined() const override { return false; }
  std::optional<std::string> error() const override { return std::nullopt; }
  void beginSignIn() override {}
  void reopenSignIn() override {}
  void cancelSignIn() override {}
  void requestScreenAccess() override {}
  void retryCaptureAccess() override {}
  void postponeAutoTrack() override {}
  void resumeAutoTrackSetup() override {}
  void relaunch() override {}
};

}  // namespace tallyvane
