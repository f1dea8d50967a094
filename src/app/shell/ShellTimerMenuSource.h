#pragma once

#include "app/tray/TimerMenuSource.h"

namespace tallyvane {

class ActivityController;
class AppUpdater;
class TimerController;

// The tray's source over the timer and Auto Track controllers and the updater (none where
// updating is off). Main thread only; the controllers and the updater outlive it.
class ShellTimerMenuSource final : public TimerMenuSource {
  Q_OBJECT

 public:
  ShellTimerMenuSource(TimerController& timers, ActivityController& activity, AppUpdater* updater,
                       QObject* parent = nullptr);

  // Copies of the controllers' state as the menus read them now.
  static TimerMenuState timerState(const TimerController& timers);
  static TrayLabelState labelState(TimerController& timers);

  TimerMenuState timerState() const override;
  ActivityMenuState activityState() const override;
  TrayLabelState labelState() const override;

  void menuWillOpen() override;
  void stopTimer() override;
  void startTimer(const RecentTimer& recent) override;
  void goToWorkspace(const std::string& id) override;
  void resumeAutoTrackSetup() override;
  void disconnectSession() override;

 private:
  TimerController& timers_;
  ActivityController& activity_;
  AppUpdater* updater_;
};

}  // namespace tallyvane
