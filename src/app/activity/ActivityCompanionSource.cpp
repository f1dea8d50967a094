#include "app/activity/ActivityCompanionSource.h"

#include "app/autotrack/ActivityController.h"
#include "app/timers/TimerController.h"

namespace tallyvane {

ActivityCompanionSource::ActivityCompanionSource(ActivityController& controller, TimerController& timers,
                                                 QObject* parent)
    : CompanionSource(parent), controller_(controller), timers_(timers) {
  for (auto signal : {&ActivityController::connectedChanged, &ActivityController::connectingChanged,
                      &ActivityController::setupCompleteChanged, &ActivityController::screenPermissionChanged,
                      &ActivityController::captureAccessValidatedChanged, &ActivityController::errorChanged,
                      &ActivityController::switchNoticeChanged, &ActivityController::switchCountChanged,
                      &ActivityController::workspaceIDChanged, &ActivityController::workspaceNameChanged,
                      &ActivityController::workspacesChanged, &ActivityController::switchingWorkspaceChanged,
                      &ActivityController::recordingChanged, &ActivityController::statusChanged})
    connect(&controller_, signal, this, &CompanionSource::changed);
  for (auto signal : {&StartTimerSource::timerChanged, &StartTimerSource::busyChanged,
                      &StartTimerSource::workspacesChanged, &StartTimerSource::connectionChanged})
    connect(&timers_, signal, this, &CompanionSource::changed);
  for (auto signal : {&TimerController::clockChanged, &TimerController::availabilityChanged})
    connect(&timers_, signal, this, &CompanionSource::changed);
}

bool ActivityCompanionSource::connected() const {
  return controller_.connected();
}

bool ActivityCompanionSource::setupComplete() const {
  return controller_.setupComplete();
}

bool ActivityCompanionSource::ready() const {
  return controller_.isReady();
}

bool ActivityCompanionSource::screenPermission() const {
  return controller_.screenPermission();
}

std::optional<std::string> ActivityCompanionSource::error() const {
  return controller_.error();
}

std::optional<WorkspaceSwitchNotice> ActivityCompanionSource::switchNotice() const {
  return controller_.switchNotice();
}

std::int64_t ActivityCompanionSource::switchCount() const {
  return controller_.switchCount();
}

WorkspaceChoices ActivityCompanionSource::choices() const {
  WorkspaceChoices::Sources sources;
  sources.workspaceID = controller_.workspaceID();
  sources.workspaceName = controller_.workspaceName();
  sources.workspaces = controller_.workspaces();
  sources.switchingWorkspace = controller_.switchingWorkspace();
  sources.connecting = controller_.connecting();
  sources.timer = timers_.timer();
  sources.timerStart = timers_.timerStart();
  sources.clock = timers_.clock();
  sources.otherWorkspace = timers_.availability() == TimerController::Availability::otherWorkspace;
  return WorkspaceChoices::build(sources);
}

std::optional<TimerElsewhereBannerModel> ActivityCompanionSource::timerElsewhere() const {
  TimerElsewhereBannerModel::Sources sources;
  sources.timer = timers_.timer();
  sources.timerElsewhere = timers_.timerElsewhere();
  sources.timerStart = timers_.timerStart();
  sources.clock = timers_.clock();
  sources.timersBusy = timers_.busy();
  sources.switchingWorkspace = controller_.switchingWorkspace();
  sources.connecting = controller_.connecting();
  return TimerElsewhereBannerModel::build(sources);
}

void ActivityCompanionSource::clearSwitchNotice() {
  controller_.clearSwitchNotice();
}

void ActivityCompanionSource::goToWorkspace(const std::string& id) {
  ActivityController* controller = &controller_;
  controller->tasks().spawn([controller, id]() -> rt::Task<> { co_await controller->goToWorkspace(id); });
}

void ActivityCompanionSource::stopTimer() {
  timers_.stop();
}

void ActivityCompanionSource::requestScreenAccess() {
  controller_.requestScreenAccess();
}

void ActivityCompanionSource::resumeAutoTrackSetup() {
  controller_.resumeAutoTrackSetup();
}

}  // namespace tallyvane
