#pragma once

#include <QDBusConnection>
#include <QDate>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <memory>

namespace tallyvane {

// The start of a new local day, changes of the system's time zone and settings of the wall
// clock. The day comes from a precise timer to the next local midnight, re-armed after every
// change of zone or clock and after a wake (a monotonic timer does not count the sleep); the
// zone from timedate1's Timezone property and from the link /etc/localtime; the clock from a
// CLOCK_REALTIME timerfd that the kernel cancels whenever the clock is set.
class TimeChangeEvents : public QObject {
  Q_OBJECT

 public:
  explicit TimeChangeEvents(QDBusConnection systemBus, QObject* parent = nullptr);
  ~TimeChangeEvents() override;
  TimeChangeEvents(const TimeChangeEvents&) = delete;
  TimeChangeEvents& operator=(const TimeChangeEvents&) = delete;

  void start();

  // Looks at the date again (reporting a day that began meanwhile) and re-arms the midnight
  // timer; called after a wake.
  void recheckDay();

  // The milliseconds from `now` to the next local midnight (the first moment of the next day;
  // after a gap when midnight falls into one).
  static qint64 msecsToNextMidnight(const QDateTime& now);

 Q_SIGNALS:
  void dayChanged();
  void timeZoneChanged();
  void clockChanged();

 private Q_SLOTS:
  void onTimedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                   const QStringList& invalidated);

 private:
  void armMidnight();
  void armClockWatch();
  void onClockFd();
  void noteZone(const QString& zone);
  void onZoneSettingsChanged();

  QDBusConnection bus_;
  QTimer midnight_;
  QDate armedDay_;
  QString zone_;
  QFileSystemWatcher zoneFiles_;
  int clockFd_ = -1;
  std::unique_ptr<QSocketNotifier> clockNotifier_;
};

}  // namespace tallyvane
