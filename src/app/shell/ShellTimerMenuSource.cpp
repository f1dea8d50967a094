#include "app/shell/ShellTimerMenuSource.h"

#include <QLocale>
#include <algorithm>

#include "app/autotrack/ActivityController.h"
#include "app/timers/TimerController.h"
#include "app/updates/AppUpdater.h"
#include "app/updates/UpdateWindowContent.h"

namespace tallyvane {

ShellTimerMenuSource::ShellTimerMenuSource(TimerController& timers, ActivityController& activity,
                                           AppUpdater* updater, QObject* parent)
    : TimerMenuSource(parent), timers_(timers), activity_(activity), updater_(updater) {
  for (auto signal :
       {&TimerController::timerChanged, &TimerController::recentChanged, &TimerController::busyChanged,
        &TimerController::workspacesChanged, &TimerController::connectionChanged})
    connect(&timers_, signal, this, &TimerMenuSource::changed);
  for (auto signal : {&TimerController::availabilityChanged, &TimerController::actionErrorChanged,
                      &TimerController::clockChanged, &TimerController::todayChanged,
                      &TimerController::layoutChanged, &TimerController::showsSecondsChanged})
    connect(&timers_, signal, this, &TimerMenuSource::changed);
  for (auto signal : {&ActivityController::connectedChanged, &ActivityController::connectingChanged,
                      &ActivityController::restoringChanged, &ActivityController::recordingChanged,
                      &ActivityController::setupCompleteChanged})
    connect(&activity_, signal, this, &TimerMenuSource::changed);
  if (updater_)
    connect(updater_, &AppUpdater::availableVersionChanged, this, &TimerMenuSource::changed);
  connect(&timers_.seconds(), &SecondsClock::nowChanged, this, &TimerMenuSource::secondsChanged);
}

TimerMenuState ShellTimerMenuSource::timerState(const TimerController& timers) {
  TimerMenuState state;
  state.availability = static_cast<TimerMenuState::Availability>(timers.availability());
  state.actionError = timers.actionError();
  state.timer = timers.timer();
  if (timers.timerStart())
    state.elapsedSeconds =
        std::max<std::int64_t>(0, MenuBarValues::elapsedBetween(*timers.timerStart(), timers.clock()));
  state.timerElsewhere = timers.timerElsewhere();
  state.todaySeconds = timers.todaySeconds();
  state.startAgain = timers.startAgain();
  state.busy = timers.busy();
  return state;
}

TrayLabelState ShellTimerMenuSource::labelState(TimerController& timers) {
  TrayLabelState state;
  state.minuteClock = timers.clock();
  state.secondsClock = timers.seconds().now();
  TimerController* source = &timers;
  state.valuesAt = [source](Date at) { return source->menuBarValues(at); };
  state.layout = timers.layout();
  state.running = timers.timer().has_value();
  state.warning = timers.actionError().has_value();
  // Money reads as the user's locale writes it.
  state.locale = QLocale().name().toStdString();
  return state;
}

TimerMenuState ShellTimerMenuSource::timerState() const {
  return timerState(timers_);
}

ActivityMenuState ShellTimerMenuSource::activityState() const {
  ActivityMenuState state;
  // A sign-in's save can wait on the keyring's unlock prompt; a workspace switch keeps the
  // signed-in rows.
  state.connecting = activity_.restoring() || (activity_.connecting() && !activity_.connected());
  state.connected = activity_.connected();
  state.recording = activity_.recording();
  state.setupComplete = activity_.setupComplete();
  // The version is the feed's text: one line, capped; each menu host escapes it.
  if (updater_ && updater_->availableVersion())
    state.availableVersion = UpdateWindowContent::shownVersion(*updater_->availableVersion());
  return state;
}

TrayLabelState ShellTimerMenuSource::labelState() const {
  return labelState(timers_);
}

void ShellTimerMenuSource::menuWillOpen() {
  timers_.menuDidBeginTracking();
}

void ShellTimerMenuSource::stopTimer() {
  timers_.stop();
}

void ShellTimerMenuSource::startTimer(const RecentTimer& recent) {
  timers_.start(recent);
}

void ShellTimerMenuSource::goToWorkspace(const std::string& id) {
  ActivityController* activity = &activity_;
  activity->tasks().spawn([activity, id]() -> rt::Task<> { co_await activity->goToWorkspace(id); });
}

void ShellTimerMenuSource::resumeAutoTrackSetup() {
  activity_.resumeAutoTrackSetup();
}

void ShellTimerMenuSource::disconnectSession() {
  activity_.disconnectSession();
}

}  // namespace tallyvane
