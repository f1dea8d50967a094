#include "platform/dbus/TimeChangeEvents.h"

#include <sys/timerfd.h>
#include <unistd.h>
#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

namespace tallyvane {
namespace {

const QString kLocaltime = QStringLiteral("/etc/localtime");

// The zone the system's link names ("Europe/Berlin"), or the link target itself.
QString zoneOfLink() {
  const QString target = QFileInfo(kLocaltime).symLinkTarget();
  const auto at = target.indexOf(QLatin1String("zoneinfo/"));
  return at < 0 ? target : target.mid(at + 9);
}

}  // namespace

TimeChangeEvents::TimeChangeEvents(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {
  midnight_.setSingleShot(true);
  midnight_.setTimerType(Qt::PreciseTimer);
  connect(&midnight_, &QTimer::timeout, this, &TimeChangeEvents::recheckDay);
}

TimeChangeEvents::~TimeChangeEvents() {
  clockNotifier_.reset();
  if (clockFd_ >= 0)
    ::close(clockFd_);
}

void TimeChangeEvents::start() {
  zone_ = zoneOfLink();
  armedDay_ = QDate::currentDate();
  armMidnight();
  if (bus_.isConnected()) {
    bus_.connect(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                 QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                 SLOT(onTimedatePropertiesChanged(QString, QVariantMap, QStringList)));
  }
  // The folder, not the link: tools replace the link by renaming a new one over it.
  zoneFiles_.addPath(QFileInfo(kLocaltime).absolutePath());
  connect(&zoneFiles_, &QFileSystemWatcher::directoryChanged, this, &TimeChangeEvents::onZoneSettingsChanged);
  clockFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (clockFd_ >= 0) {
    armClockWatch();
    clockNotifier_ = std::make_unique<QSocketNotifier>(clockFd_, QSocketNotifier::Read);
    connect(clockNotifier_.get(), &QSocketNotifier::activated, this, &TimeChangeEvents::onClockFd);
  }
}

qint64 TimeChangeEvents::msecsToNextMidnight(const QDateTime& now) {
  const QDateTime next = now.date().addDays(1).startOfDay(now.timeZone());
  return std::max<qint64>(1, now.msecsTo(next));
}

void TimeChangeEvents::armMidnight() {
  const auto now = QDateTime::currentDateTime();
  armedDay_ = now.date();
  // A little past midnight, so the timer never fires in the last instant of the old day.
  const qint64 wait = msecsToNextMidnight(now) + 50;
  midnight_.start(static_cast<int>(std::min<qint64>(wait, 24LL * 3600 * 1000)));
}

void TimeChangeEvents::recheckDay() {
  const QDate seen = armedDay_;
  armMidnight();
  if (QDate::currentDate() != seen)
    Q_EMIT dayChanged();
}

void TimeChangeEvents::armClockWatch() {
  itimerspec spec{};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Far in the future, so it never expires; only the cancellation on a clock setting matters.
  spec.it_value.tv_sec = now.tv_sec + 100LL * 365 * 24 * 3600;
  ::timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

void TimeChangeEvents::onClockFd() {
  std::uint64_t expirations = 0;
  const auto got = ::read(clockFd_, &expirations, sizeof expirations);
  if (got < 0 && errno == EAGAIN)
    return;
  const bool set = got < 0 && errno == ECANCELED;
  armClockWatch();
  if (!set)
    return;
  recheckDay();
  Q_EMIT clockChanged();
}

void TimeChangeEvents::noteZone(const QString& zone) {
  if (zone.isEmpty() || zone == zone_)
    return;
  zone_ = zone;
  // The C library and Qt read the zone again on their next conversion.
  ::tzset();
  recheckDay();
  Q_EMIT timeZoneChanged();
}

void TimeChangeEvents::onTimedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                   const QStringList& invalidated) {
  if (interface != QLatin1String("org.freedesktop.timedate1"))
    return;
  const auto zone = changed.constFind(QStringLiteral("Timezone"));
  if (zone != changed.constEnd()) {
    noteZone(zone->toString());
  } else if (invalidated.contains(QLatin1String("Timezone"))) {
    onZoneSettingsChanged();
  }
}

void TimeChangeEvents::onZoneSettingsChanged() {
  noteZone(zoneOfLink());
}

}  // namespace tallyvane
