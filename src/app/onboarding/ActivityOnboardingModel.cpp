#include "app/onboarding/ActivityOnboardingModel.h"

#include "app/autotrack/ActivityController.h"

namespace tallyvane {

ActivityOnboardingModel::ActivityOnboardingModel(ActivityController& controller, QObject* parent)
    : OnboardingModel(parent), controller_(controller) {
  // Every notification of the controller may change what the window shows.
  controller_.forwardChanges(*this);
}

ActivityOnboardingModel::~ActivityOnboardingModel() = default;

bool ActivityOnboardingModel::connected() const {
  return controller_.connected();
}
bool ActivityOnboardingModel::connecting() const {
  return controller_.connecting();
}
bool ActivityOnboardingModel::signingIn() const {
  return controller_.signingIn();
}
bool ActivityOnboardingModel::setupComplete() const {
  return controller_.setupComplete();
}
bool ActivityOnboardingModel::autoTrackPostponed() const {
  return controller_.autoTrackPostponed();
}
bool ActivityOnboardingModel::screenPermission() const {
  return controller_.screenPermission();
}
bool ActivityOnboardingModel::screenReadable() const {
  return controller_.screenReadable();
}
bool ActivityOnboardingModel::permissionRequested() const {
  return controller_.permissionRequested();
}
bool ActivityOnboardingModel::loginEnabled() const {
  return controller_.loginEnabled();
}
bool ActivityOnboardingModel::runningOutsideApplications() const {
  return controller_.runningOutsideApplications();
}
bool ActivityOnboardingModel::captureDeclined() const {
  return controller_.captureDeclined();
}
std::optional<std::string> ActivityOnboardingModel::error() const {
  return controller_.error();
}

void ActivityOnboardingModel::beginSignIn() {
  controller_.beginSignIn();
}
void ActivityOnboardingModel::reopenSignIn() {
  controller_.reopenSignIn();
}
void ActivityOnboardingModel::cancelSignIn() {
  controller_.cancelSignIn();
}

void ActivityOnboardingModel::requestScreenAccess() {
  controller_.requestScreenAccess();
}
void ActivityOnboardingModel::allowScreenAccess() {
  controller_.allowScreenAccess();
}
void ActivityOnboardingModel::retryCaptureAccess() {
  controller_.retryCaptureAccess();
}
void ActivityOnboardingModel::resumeAutoTrackSetup() {
  controller_.resumeAutoTrackSetup();
}
void ActivityOnboardingModel::relaunch() {
  controller_.relaunch();
}

void ActivityOnboardingModel::postponeAutoTrack() {
  controller_.postponeAutoTrack();
}

}  // namespace tallyvane
