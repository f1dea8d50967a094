#include "FakeOnboardingModel.h"

#include <utility>

namespace tallyvane {

void FakeOnboardingModel::set(const Values& next) {
  values = next;
  Q_EMIT changed();
}

void FakeOnboardingModel::record(const char* name, Values next) {
  calls.emplace_back(name);
  set(next);
}

void FakeOnboardingModel::beginSignIn() {
  Values next = values;
  next.signingIn = true;
  next.error.reset();
  record("beginSignIn", next);
}

void FakeOnboardingModel::reopenSignIn() {
  Values next = values;
  next.signingIn = true;
  record("reopenSignIn", next);
}

void FakeOnboardingModel::cancelSignIn() {
  Values next = values;
  next.signingIn = false;
  record("cancelSignIn", next);
}

void FakeOnboardingModel::requestScreenAccess() {
  Values next = values;
  next.permissionRequested = true;
  record("requestScreenAccess", next);
}

// Given on a readable screen, access is there; the check that follows is the test's to set.
void FakeOnboardingModel::allowScreenAccess() {
  Values next = values;
  next.permissionRequested = true;
  next.screenPermission = next.screenReadable;
  record("allowScreenAccess", next);
}

void FakeOnboardingModel::retryCaptureAccess() {
  Values next = values;
  next.captureDeclined = false;
  record("retryCaptureAccess", next);
}

void FakeOnboardingModel::postponeAutoTrack() {
  Values next = values;
  next.autoTrackPostponed = true;
  record("postponeAutoTrack", next);
}

void FakeOnboardingModel::resumeAutoTrackSetup() {
  Values next = values;
  next.autoTrackPostponed = false;
  record("resumeAutoTrackSetup", next);
}

void FakeOnboardingModel::relaunch() {
  record("relaunch", values);
}

}  // namespace tallyvane
