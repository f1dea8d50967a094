#pragma once

#include "app/onboarding/OnboardingModel.h"

namespace tallyvane {

class ActivityController;

// The Auto Track controller as the onboarding window sees it: every value is read from the
// controller, every operation handed to it, and `changed()` follows each of its notifications.
// Main thread only; the controller outlives this model.
class ActivityOnboardingModel final : public OnboardingModel {
  Q_OBJECT

 public:
  explicit ActivityOnboardingModel(ActivityController& controller, QObject* parent = nullptr);
  ~ActivityOnboardingModel() override;

  bool connected() const override;
  bool connecting() const override;
  bool signingIn() const override;
  bool setupComplete() const override;
  bool autoTrackPostponed() const override;
  bool screenPermission() const override;
  bool screenReadable() const override;
  bool permissionRequested() const override;
  bool loginEnabled() const override;
  bool runningOutsideApplications() const override;
  bool captureDeclined() const override;
  std::optional<std::string> error() const override;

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
  ActivityController& controller_;
};

}  // namespace tallyvane
