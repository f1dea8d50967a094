#include "support/app/FakeSystemEvents.h"

#include <QPointer>

namespace tallyvane {

void FakeSystemEvents::sleep() {
  sleepReleased_ = false;
  QPointer<FakeSystemEvents> self(this);
  Q_EMIT willSleep(SleepDeferral::create([self] {
    if (self)
      self->sleepReleased_ = true;
  }));
}

void FakeSystemEvents::setSessionActive(bool active) {
  if (active == active_)
    return;
  setSessionState(active, locked_);
  if (active) {
    Q_EMIT sessionDidBecomeActive();
  } else {
    Q_EMIT sessionDidResignActive();
  }
}

void FakeSystemEvents::setLocked(bool locked) {
  if (locked == locked_)
    return;
  setSessionState(active_, locked);
  if (locked) {
    Q_EMIT screenLocked();
  } else {
    Q_EMIT screenUnlocked();
  }
}

void FakeSystemEvents::setScreensaverRunning(bool running) {
  if (running) {
    Q_EMIT screensaverDidStart();
  } else {
    Q_EMIT screensaverDidStop();
  }
}

void FakeSystemEvents::setScreensAsleep(bool asleep) {
  if (asleep) {
    Q_EMIT screensDidSleep();
  } else {
    Q_EMIT screensDidWake();
  }
}

void FakeSystemEvents::setSessionState(bool active, bool locked) {
  const bool was = sessionIsAvailable();
  active_ = active;
  locked_ = locked;
  if (sessionIsAvailable() != was)
    Q_EMIT sessionAvailabilityChanged(sessionIsAvailable());
}

}  // namespace tallyvane
