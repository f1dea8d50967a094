#include "platform/dbus/LinuxSystemEvents.h"

#include <utility>

#include "platform/dbus/LogindEvents.h"
#include "platform/dbus/ScreenSaverEvents.h"
#include "platform/dbus/TerminationSignals.h"
#include "platform/dbus/TimeChangeEvents.h"
#include "platform/x11/X11ActivationWatch.h"
#include "platform/x11/X11DisplaySleepWatch.h"

namespace tallyvane {

LinuxSystemEvents::LinuxSystemEvents(QObject* parent)
    : LinuxSystemEvents(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), parent) {}

LinuxSystemEvents::LinuxSystemEvents(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent)
    : SystemEvents(parent),
      logind_(new LogindEvents(systemBus, this)),
      screenSaver_(new ScreenSaverEvents(std::move(sessionBus), this)),
      time_(new TimeChangeEvents(std::move(systemBus), this)),
      termination_(new TerminationSignals(this)),
      activation_(new X11ActivationWatch(this)),
      displays_(new X11DisplaySleepWatch(this)) {
  connect(logind_, &LogindEvents::willSleep, this, &SystemEvents::willSleep);
  connect(logind_, &LogindEvents::didWake, this, [this] {
    // The midnight timer did not count the sleep.
    time_->recheckDay();
    Q_EMIT didWake();
  });
  connect(logind_, &LogindEvents::shutdownRequested, this, &SystemEvents::sessionEnding);
  connect(termination_, &TerminationSignals::terminationRequested, this, &SystemEvents::sessionEnding);
  connect(logind_, &LogindEvents::sessionActiveChanged, this, [this](bool active) {
    setSessionState(active, locked_);
    if (active) {
      Q_EMIT sessionDidBecomeActive();
    } else {
      Q_EMIT sessionDidResignActive();
    }
  });
  connect(logind_, &LogindEvents::sessionLockedChanged, this, [this](bool locked) {
    setSessionState(active_, locked);
    if (locked) {
      Q_EMIT screenLocked();
    } else {
      Q_EMIT screenUnlocked();
    }
  });
  connect(screenSaver_, &ScreenSaverEvents::activeChanged, this, [this](bool active) {
    if (active) {
      Q_EMIT screensaverDidStart();
    } else {
      Q_EMIT screensaverDidStop();
    }
  });
  connect(displays_, &X11DisplaySleepWatch::displaysAsleepChanged, this, [this](bool asleep) {
    if (asleep) {
      Q_EMIT screensDidSleep();
    } else {
      Q_EMIT screensDidWake();
    }
  });
  connect(time_, &TimeChangeEvents::dayChanged, this, &SystemEvents::dayChanged);
  connect(time_, &TimeChangeEvents::timeZoneChanged, this, &SystemEvents::timeZoneChanged);
  connect(time_, &TimeChangeEvents::clockChanged, this, &SystemEvents::clockChanged);
  connect(activation_, &X11ActivationWatch::applicationActivated, this, &SystemEvents::applicationActivated);
}

LinuxSystemEvents::~LinuxSystemEvents() = default;

void LinuxSystemEvents::start() {
  logind_->start();
  screenSaver_->start();
  time_->start();
  activation_->start();
  displays_->start();
}

void LinuxSystemEvents::setSessionState(bool active, bool locked) {
  const bool was = sessionIsAvailable();
  active_ = active;
  locked_ = locked;
  if (sessionIsAvailable() != was)
    Q_EMIT sessionAvailabilityChanged(sessionIsAvailable());
}

}  // namespace tallyvane
