#pragma once

#include <QDBusConnection>

#include "app/system/SystemEvents.h"

namespace tallyvane {

class LogindEvents;
class ScreenSaverEvents;
class TimeChangeEvents;
class TerminationSignals;
class X11ActivationWatch;
class X11DisplaySleepWatch;

// The system events of a Linux desktop: logind (sleep, shutdown, session activity and lock),
// the screensaver, DPMS, the clock and time zone, the front window and the termination
// signals, each source optional. Construct once on the main thread, connect, then start().
class LinuxSystemEvents : public SystemEvents {
  Q_OBJECT

 public:
  explicit LinuxSystemEvents(QObject* parent = nullptr);
  LinuxSystemEvents(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent = nullptr);
  ~LinuxSystemEvents() override;

  void start();

  bool sessionIsAvailable() const override { return active_ && !locked_; }

  // For tests and diagnostics: the parts behind the interface.
  LogindEvents& logind() { return *logind_; }

 private:
  void setSessionState(bool active, bool locked);

  LogindEvents* logind_;
  ScreenSaverEvents* screenSaver_;
  TimeChangeEvents* time_;
  TerminationSignals* termination_;
  X11ActivationWatch* activation_;
  X11DisplaySleepWatch* displays_;
  bool active_ = true;
  bool locked_ = false;
};

}  // namespace tallyvane
