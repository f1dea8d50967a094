#pragma once

#include <QString>

#include "app/system/SystemEvents.h"

namespace tallyvane {

// System events a test drives by hand. The session state follows the lock and activity events
// the test sends, as the Linux implementation's does.
class FakeSystemEvents : public SystemEvents {
  Q_OBJECT

 public:
  using SystemEvents::SystemEvents;

  bool sessionIsAvailable() const override { return active_ && !locked_; }

  // Emits willSleep; true once every observer has let go of its deferral.
  void sleep();
  bool sleepReleased() const { return sleepReleased_; }
  void wake() { Q_EMIT didWake(); }

  void setSessionActive(bool active);
  void setLocked(bool locked);
  void setScreensaverRunning(bool running);
  void setScreensAsleep(bool asleep);

  void changeDay() { Q_EMIT dayChanged(); }
  void changeTimeZone() { Q_EMIT timeZoneChanged(); }
  void setClock() { Q_EMIT clockChanged(); }
  void activate(const QString& identity) { Q_EMIT applicationActivated(identity); }
  void endSession() { Q_EMIT sessionEnding(); }

 private:
  void setSessionState(bool active, bool locked);

  bool active_ = true;
  bool locked_ = false;
  bool sleepReleased_ = true;
};

}  // namespace tallyvane
