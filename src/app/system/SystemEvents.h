#pragma once

#include <QObject>
#include <QString>

#include "app/system/SleepDeferral.h"

namespace tallyvane {

// The machine's and the session's lifecycle as the controllers observe it. Every signal is
// emitted on the main thread; a pair (sleep and wake, lock and unlock, ...) is reported only on a
// change, so a wake is never reported twice in a row by one source. A source whose service is
// missing reports nothing and the controllers keep working as if the machine never slept.
class SystemEvents : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~SystemEvents() override = default;

  // The user's session is active and not locked. Answered from the last events, never by asking
  // a service, so it is cheap to call at every tick.
  virtual bool sessionIsAvailable() const = 0;

 Q_SIGNALS:
  // The machine is about to sleep. Keep a copy of `deferral` while the pause is being saved.
  void willSleep(tallyvane::SleepDeferral deferral);
  void didWake();

  // The user switched to another session, or back to this one.
  void sessionDidResignActive();
  void sessionDidBecomeActive();

  void screenLocked();
  void screenUnlocked();

  void screensaverDidStart();
  void screensaverDidStop();

  // The displays went to sleep (power saving), or woke.
  void screensDidSleep();
  void screensDidWake();

  // sessionIsAvailable() changed.
  void sessionAvailabilityChanged(bool available);

  // A new local day began, the system's time zone changed, or the wall clock was set.
  void dayChanged();
  void timeZoneChanged();
  void clockChanged();

  // Another application came to the front. `identity` tells applications apart; its form is
  // the platform's own and only equality is meaningful.
  void applicationActivated(const QString& identity);

  // The session ends or the process was asked to quit (log-out, shutdown, a termination signal).
  void sessionEnding();
};

}  // namespace tallyvane
