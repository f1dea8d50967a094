#include "app/autotrack/ActivityController.h"

#include <chrono>
#include <utility>

#include "app/capture/CaptureFailure.h"
#include "app/system/LoginItem.h"
#include "app/system/PreferenceKeys.h"
#include "app/system/Preferences.h"
#include "foundation/Cancelled.h"
#include "foundation/LinuxWords.h"

namespace tallyvane {

// Screen access, setup, launch at login and settings.

namespace {

constexpr double retryAfterFailure = 30;
constexpr double retryAfterTimeOut = 2;

constexpr const char* validationFailedText =
    "macOS could not validate screen access. Tallyvane will retry; reopen it if this continues.";
constexpr const char* relaunchFailed =
    "Couldn\u2019t reopen Tallyvane. Quit it from the menu bar and open it again.";
constexpr const char* settingsNotSaved = "Couldn\u2019t save your settings. Try again.";

}  // namespace

void ActivityController::setLaunchAtLogin(bool enabled) {
  mainThread_.check();
  if (enabled && runningOutsideApplications())
    return;
  try {
    if (enabled)
      deps_.loginItem->registerItem();
    else
      deps_.loginItem->unregisterItem();
  } catch (const LoginItemError& failure) {
    setError(failure.userText());
  }
  publish(loginEnabled_, deps_.loginItem->status() == LoginItem::Status::enabled,
          &ActivityController::loginEnabledChanged);
  publish(loginNeedsApproval_, deps_.loginItem->status() == LoginItem::Status::requiresApproval,
          &ActivityController::loginNeedsApprovalChanged);
}

void ActivityController::refreshLoginFields() {
  const LoginItem::Status status = deps_.loginItem->status();
  assign(loginEnabled_, status == LoginItem::Status::enabled, &ActivityController::loginEnabledChanged);
  assign(loginNeedsApproval_, status == LoginItem::Status::requiresApproval,
         &ActivityController::loginNeedsApprovalChanged);
}

rt::Task<> ActivityController::refreshPermission() {
  mainThread_.check();
  if (checkingPermission_ || shuttingDown_)
    co_return;
  refreshLoginFields();
  const bool preflight = screenAccessPreflight();
  assign(screenPermission_, preflight, &ActivityController::screenPermissionChanged);

  if (!screenPermission_) {
    screenAccessMissing();
    co_return;
  }
  if (!connected_)
    co_return;
  if (captureAccessValidated_) {
    completeSetup();
    co_return;
  }
  if (permissionRetryAfter_ && rt::wallDate(*deps_.executor) < *permissionRetryAfter_)
    co_return;

  publish(checkingPermission_, true, &ActivityController::checkingPermissionChanged);
  const std::int64_t epoch = connectionVersion_;
  std::exception_ptr failure;
  try {
    if (!deps_.desktop)
      throw CaptureFailure(CaptureFailure::Case::permission);
    co_await deps_.desktop->validateAccess();
  } catch (...) {
    failure = std::current_exception();
  }
  const std::stop_token stop = co_await rt::currentStopToken();
  // Access the user took away meanwhile was already applied when it went.
  if (stop.stop_requested() || Cancelled::isCancellation(failure) || shuttingDown_ || !connected_ ||
      connectionVersion_ != epoch || !settings_.value(Settings::screenAccess)) {
    publish(checkingPermission_, false, &ActivityController::checkingPermissionChanged);
    co_return;
  }
  if (failure) {
    validationFailed(failure);
    co_return;
  }

  publish(captureAccessValidated_, true, &ActivityController::captureAccessValidatedChanged);
  permissionRetryAfter_.reset();
  assign(captureDeclined_, false, &ActivityController::captureDeclinedChanged);
  clearCaptureError();
  publish(checkingPermission_, false, &ActivityController::checkingPermissionChanged);
  if (connected_)
    completeSetup();
}

void ActivityController::screenAccessMissing() {
  assign(captureAccessValidated_, false, &ActivityController::captureAccessValidatedChanged);
  assign(captureDeclined_, false, &ActivityController::captureDeclinedChanged);
  permissionRetryAfter_.reset();
  if (recording_)
    stopCollection();
  if (connected_)
    assign(status_, std::string(accessNeeded), &ActivityController::statusChanged);
}

void ActivityController::screenAccessChanged() {
  if (shuttingDown_)
    return;
  const bool access = screenAccessPreflight();
  if (access == screenPermission_)
    return;
  if (!access) {
    // At once, not at the next check: no reading starts after the user said no.
    assign(screenPermission_, false, &ActivityController::screenPermissionChanged);
    screenAccessMissing();
    return;
  }
  permissionRetryAfter_.reset();
  tasks_.spawn([this]() -> rt::Task<> { co_await refreshPermission(); });
}

void ActivityController::keepEarlierScreenAccess() {
  if (setupComplete_ && !deps_.preferences->boolValue(Settings::screenAccess.key))
    settings_.set(Settings::screenAccess, true);
}

void ActivityController::validationFailed(const std::exception_ptr& failure) {
  publish(captureAccessValidated_, false, &ActivityController::captureAccessValidatedChanged);
  publish(screenPermission_, screenAccessPreflight(), &ActivityController::screenPermissionChanged);
  std::optional<CaptureFailure> captureFailure;
  try {
    std::rethrow_exception(failure);
  } catch (const CaptureFailure& refused) {
    captureFailure = refused;
  } catch (...) {
  }
  const bool timedOut =
      captureFailure && captureFailure->failureCase() == CaptureFailure::Case::accessCheckTimedOut;
  const Date now = rt::wallDate(*deps_.executor);

  if (setupComplete_) {
    permissionRetryAfter_ = now + retryAfterFailure;
    publish(status_, std::string(screenPermission_ ? accessCheckIncomplete : accessNeeded),
            &ActivityController::statusChanged);
    setCaptureError(captureFailure ? captureFailure->userText()
                                   : std::string(LinuxWords::sentence(validationFailedText)));
  } else {
    // Before setup the onboarding window explains; a time-out is retried soon.
    assign(captureDeclined_, !timedOut && screenPermission_, &ActivityController::captureDeclinedChanged);
    permissionRetryAfter_ = now + (timedOut ? retryAfterTimeOut : retryAfterFailure);
  }
  publish(checkingPermission_, false, &ActivityController::checkingPermissionChanged);
}

void ActivityController::completeSetup() {
  if (!setupComplete_ && namespace_) {
    publish(setupComplete_, true, &ActivityController::setupCompleteChanged);
    deps_.preferences->setBool(PreferenceKeys::keyed(PreferenceKeys::setupCompletePrefix, *namespace_), true);
    if (autoTrackPostponed_) {
      publish(autoTrackPostponed_, false, &ActivityController::autoTrackPostponedChanged);
      deps_.preferences->remove(PreferenceKeys::autoTrackPostponed);
    }
    setLaunchAtLogin(true);
  }
  start();
}

void ActivityController::requestScreenAccess() {
  mainThread_.check();
  publish(permissionRequested_, true, &ActivityController::permissionRequestedChanged);
  permissionRetryAfter_.reset();
  // Neither the desktop nor the user is asked here: the user's own screen access is given only by
  // allowScreenAccess() or the settings sheet, and the check below is the rest of the request.
  tasks_.spawn([this]() -> rt::Task<> { co_await refreshPermission(); });
}

void ActivityController::allowScreenAccess() {
  mainThread_.check();
  // Stored at once. A change starts a check of its own (screenAccessChanged), which the
  // request's finds running; the request marks access as asked for in this run.
  settings_.set(Settings::screenAccess, true);
  requestScreenAccess();
}

void ActivityController::retryCaptureAccess() {
  mainThread_.check();
  permissionRetryAfter_.reset();
  publish(captureDeclined_, false, &ActivityController::captureDeclinedChanged);
  tasks_.spawn([this]() -> rt::Task<> { co_await refreshPermission(); });
}

void ActivityController::resumeAutoTrackSetup() {
  mainThread_.check();
  if (!autoTrackPostponed_)
    return;
  publish(autoTrackPostponed_, false, &ActivityController::autoTrackPostponedChanged);
  deps_.preferences->remove(PreferenceKeys::autoTrackPostponed);
}

void ActivityController::relaunch() {
  mainThread_.check();
  // The arguments travel as arguments of their own, never as shell text.
  if (deps_.startRelaunch && deps_.startRelaunch(deps_.arguments)) {
    if (deps_.quit)
      deps_.quit();
    return;
  }
  setError(std::string(LinuxWords::sentence(relaunchFailed)));
}

void ActivityController::setProjects(Projects projects) {
  mainThread_.check();
  ++dataRevision_;
  publish(projects_, std::move(projects), &ActivityController::projectsChanged);
}

void ActivityController::saveSettings() {
  mainThread_.check();
  ++generation_;
  const bool projectsChanged = projects_ != savedProjects_;
  Preferences& preferences = *deps_.preferences;
  settings_.save();
  preferences.setString(PreferenceKeys::excludedApplications, exclusions_);
  preferences.setString(PreferenceKeys::idleExemptApplications, idleExemptApplications_);
  if (namespace_) {
    std::string data;
    try {
      Json array = Json::array();
      for (const WorkProject& project : projects_)
        array.push_back(project.toJson());
      data = array.dump();
    } catch (const std::exception&) {
      setError(std::string(settingsNotSaved));
      if (projectsChanged)
        reclassifyReview();
      classifyPending();
      return;
    }
    preferences.setData(PreferenceKeys::keyed(PreferenceKeys::projectsPrefix, *namespace_), data);
  }
  savedProjects_ = projects_;
  if (projectsChanged)
    reclassifyReview();
  classifyPending();
}

}  // namespace tallyvane
