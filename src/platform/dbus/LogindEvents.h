#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <optional>

#include "app/system/SleepDeferral.h"

class QDBusPendingCallWatcher;

namespace tallyvane {

// Sleep, shutdown and the state of this process's login session, from systemd-logind on the
// system bus. Holds a delay inhibitor for sleep (taken at start and again after every wake) so
// the observers of willSleep can save before the machine suspends, and one for shutdown so the
// session's end reaches the application before the processes are killed. Without logind (a
// container, no system bus) it reports nothing.
class LogindEvents : public QObject {
  Q_OBJECT

 public:
  // The longest the sleep waits for the holders of its deferral; logind's own default limit is
  // five seconds, and the inhibitor must be gone before it.
  static constexpr int kSleepDelayLimitMs = 4000;

  explicit LogindEvents(QDBusConnection systemBus, QObject* parent = nullptr);
  ~LogindEvents() override;
  LogindEvents(const LogindEvents&) = delete;
  LogindEvents& operator=(const LogindEvents&) = delete;

  // Subscribes, takes the inhibitors and finds the session; every step is asynchronous.
  void start();

  bool holdsSleepInhibitor() const { return sleepInhibitor_.has_value(); }
  // The session object logind named for this process, empty until found.
  QString sessionPath() const { return sessionPath_; }

 Q_SIGNALS:
  void willSleep(tallyvane::SleepDeferral deferral);
  void didWake();
  void shutdownRequested();
  void sessionActiveChanged(bool active);
  void sessionLockedChanged(bool locked);
  // The session object is found and its first state is known.
  void sessionFound();

 private Q_SLOTS:
  void onPrepareForSleep(bool start);
  void onPrepareForShutdown(bool start);
  void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
  void onSessionLock();
  void onSessionUnlock();

 private:
  enum class InhibitorKind { sleep, shutdown };

  void takeInhibitor(InhibitorKind kind);
  void releaseSleepInhibitor();
  void findSession();
  void findDisplaySession();
  void watchSession(const QString& path);
  // `lockSignalsBefore`: the count of Lock and Unlock signals when the state was asked for; the
  // hint in an answer to an older question than the newest signal is left out.
  void applySessionState(const QVariantMap& properties, quint64 lockSignalsBefore);
  void askSessionState(const QString& path, bool announce);
  void setActive(bool active);
  void setLocked(bool locked);

  QDBusConnection bus_;
  std::optional<QDBusUnixFileDescriptor> sleepInhibitor_;
  std::optional<QDBusUnixFileDescriptor> shutdownInhibitor_;
  bool sleepInhibitorPending_ = false;
  bool shutdownInhibitorPending_ = false;
  // Raised at every sleep so a release left over from an earlier sleep does nothing.
  quint64 sleepEpoch_ = 0;
  bool sleeping_ = false;
  QTimer sleepLimit_;
  QTimer shutdownLimit_;
  QString sessionPath_;
  bool active_ = true;
  bool locked_ = false;
  // Lock and Unlock signals received: lockers set the hint only after locking, so a state asked
  // for before a signal arrived would undo it.
  quint64 lockSignals_ = 0;
};

}  // namespace tallyvane
