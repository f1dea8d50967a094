#pragma once

#include <QObject>

#include <string>

#include "app/tray/ActivityMenuState.h"
#include "app/tray/TimerMenuState.h"
#include "app/tray/TrayLabel.h"
#include "timers/RecentTimer.h"

namespace tallyvane {

// What the tray reads of the timer and Auto Track controllers (and of the updater), and what its
// rows ask of them. The shell implements it over the controllers. `changed` follows every change
// the menus or the label show; `secondsChanged` each tick of the timer controller's seconds clock,
// the label's one ticking source. Main thread only.
class TimerMenuSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~TimerMenuSource() override;

  // Copies of the state as the menus and the label read it now.
  virtual TimerMenuState timerState() const = 0;
  virtual ActivityMenuState activityState() const = 0;
  virtual TrayLabelState labelState() const = 0;

  // The menu is about to show: an old read of the service is renewed.
  virtual void menuWillOpen() = 0;
  virtual void stopTimer() = 0;
  virtual void startTimer(const RecentTimer& recent) = 0;
  // Starts the switch and returns at once.
  virtual void goToWorkspace(const std::string& id) = 0;
  // A setup put off with "Not Now" is taken up again.
  virtual void resumeAutoTrackSetup() = 0;
  // Signs out, so the onboarding window can sign in again.
  virtual void disconnectSession() = 0;

 Q_SIGNALS:
  void changed();
  void secondsChanged();
};

}  // namespace tallyvane
