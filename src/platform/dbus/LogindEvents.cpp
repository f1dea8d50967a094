#include "platform/dbus/LogindEvents.h"

#include <unistd.h>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <functional>
#include <utility>

namespace tallyvane {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kUser = QStringLiteral("org.freedesktop.login1.User");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Runs `handle` with the finished call and disposes of the watcher, so no copy of the reply (and
// of a descriptor it carries) outlives the handler.
void onFinished(QDBusConnection& bus, const QDBusMessage& message, QObject* owner,
                std::function<void(const QDBusPendingCall&)> handle) {
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), owner);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                   [handle = std::move(handle)](QDBusPendingCallWatcher* finished) {
                     handle(*finished);
                     finished->deleteLater();
                   });
}

QDBusMessage managerCall(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
}

// The object path inside logind's (so) pair, as in the User's "Display" property.
QString pathOfPair(const QVariant& value) {
  QVariant inner = value;
  if (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
    inner = inner.value<QDBusVariant>().variant();
  if (inner.userType() != qMetaTypeId<QDBusArgument>())
    return {};
  const auto argument = inner.value<QDBusArgument>();
  if (argument.currentSignature() != QLatin1String("(so)"))
    return {};
  QString id;
  QDBusObjectPath path;
  argument.beginStructure();
  argument >> id >> path;
  argument.endStructure();
  return path.path();
}

}  // namespace

LogindEvents::LogindEvents(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {
  sleepLimit_.setSingleShot(true);
  sleepLimit_.setTimerType(Qt::PreciseTimer);
  connect(&sleepLimit_, &QTimer::timeout, this, &LogindEvents::releaseSleepInhibitor);
  shutdownLimit_.setSingleShot(true);
  shutdownLimit_.setTimerType(Qt::PreciseTimer);
  connect(&shutdownLimit_, &QTimer::timeout, this, [this] { shutdownInhibitor_.reset(); });
}

LogindEvents::~LogindEvents() = default;

void LogindEvents::start() {
  if (!bus_.isConnected())
    return;
  // Naming the service makes QtDBus accept these signals only from logind's own connection.
  bus_.connect(kService, kManagerPath, kManager, QStringLiteral("PrepareForSleep"), this,
               SLOT(onPrepareForSleep(bool)));
  bus_.connect(kService, kManagerPath, kManager, QStringLiteral("PrepareForShutdown"), this,
               SLOT(onPrepareForShutdown(bool)));
  takeInhibitor(InhibitorKind::sleep);
  takeInhibitor(InhibitorKind::shutdown);
  findSession();
}

void LogindEvents::takeInhibitor(InhibitorKind kind) {
  const bool sleep = kind == InhibitorKind::sleep;
  auto& held = sleep ? sleepInhibitor_ : shutdownInhibitor_;
  bool& pending = sleep ? sleepInhibitorPending_ : shutdownInhibitorPending_;
  if (held || pending)
    return;
  pending = true;
  auto message = managerCall(QStringLiteral("Inhibit"));
  message << (sleep ? QStringLiteral("sleep") : QStringLiteral("shutdown"))
          << QStringLiteral("Tallyvane Activity")
          << (sleep ? QStringLiteral("Saving the current activity before sleep")
                    : QStringLiteral("Saving the current activity before shutdown"))
          << QStringLiteral("delay");
  onFinished(bus_, message, this, [this, sleep](const QDBusPendingCall& call) {
    auto& slot = sleep ? sleepInhibitor_ : shutdownInhibitor_;
    (sleep ? sleepInhibitorPending_ : shutdownInhibitorPending_) = false;
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = call;
    if (reply.isError() || !reply.value().isValid())
      return;
    // A lock granted after the sleep began would only hold the sleep up: let it go at once.
    if (sleep && sleeping_)
      return;
    slot = reply.value();
  });
}

void LogindEvents::onPrepareForSleep(bool start) {
  ++sleepEpoch_;
  sleeping_ = start;
  if (!start) {
    sleepLimit_.stop();
    sleepInhibitor_.reset();
    Q_EMIT didWake();
    takeInhibitor(InhibitorKind::sleep);
    return;
  }
  const quint64 epoch = sleepEpoch_;
  QPointer<LogindEvents> self(this);
  auto deferral = SleepDeferral::create([self, epoch] {
    if (self && self->sleepEpoch_ == epoch)
      self->releaseSleepInhibitor();
  });
  sleepLimit_.start(kSleepDelayLimitMs);
  Q_EMIT willSleep(deferral);
}

void LogindEvents::releaseSleepInhibitor() {
  sleepLimit_.stop();
  sleepInhibitor_.reset();
}

void LogindEvents::onPrepareForShutdown(bool start) {
  if (!start) {
    // The shutdown was called off: be ready for the next one.
    shutdownLimit_.stop();
    takeInhibitor(InhibitorKind::shutdown);
    return;
  }
  shutdownLimit_.start(kSleepDelayLimitMs);
  Q_EMIT shutdownRequested();
}

void LogindEvents::findSession() {
  auto message = managerCall(QStringLiteral("GetSessionByPID"));
  message << static_cast<quint32>(::getpid());
  onFinished(bus_, message, this, [this](const QDBusPendingCall& call) {
    QDBusPendingReply<QDBusObjectPath> reply = call;
    if (reply.isError() || reply.value().path().isEmpty()) {
      // Started outside a session (a systemd user service, a terminal of another seat): follow
      // the user's graphical session instead.
      findDisplaySession();
      return;
    }
    watchSession(reply.value().path());
  });
}

void LogindEvents::findDisplaySession() {
  auto message = managerCall(QStringLiteral("GetUser"));
  message << static_cast<quint32>(::getuid());
  onFinished(bus_, message, this, [this](const QDBusPendingCall& call) {
    QDBusPendingReply<QDBusObjectPath> user = call;
    if (user.isError() || user.value().path().isEmpty())
      return;
    auto get =
        QDBusMessage::createMethodCall(kService, user.value().path(), kProperties, QStringLiteral("Get"));
    get << kUser << QStringLiteral("Display");
    onFinished(bus_, get, this, [this](const QDBusPendingCall& displayCall) {
      QDBusPendingReply<QDBusVariant> display = displayCall;
      if (display.isError())
        return;
      const QString path = pathOfPair(display.value().variant());
      // logind names "/" when the user has no graphical session.
      if (path.isEmpty() || path == QLatin1String("/"))
        return;
      watchSession(path);
    });
  });
}

void LogindEvents::watchSession(const QString& path) {
  sessionPath_ = path;
  bus_.connect(kService, path, kProperties, QStringLiteral("PropertiesChanged"), this,
               SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
  bus_.connect(kService, path, kSession, QStringLiteral("Lock"), this, SLOT(onSessionLock()));
  bus_.connect(kService, path, kSession, QStringLiteral("Unlock"), this, SLOT(onSessionUnlock()));
  askSessionState(path, true);
}

void LogindEvents::askSessionState(const QString& path, bool announce) {
  auto getAll = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
  getAll << kSession;
  onFinished(bus_, getAll, this,
             [this, announce, lockSignalsBefore = lockSignals_](const QDBusPendingCall& call) {
               QDBusPendingReply<QVariantMap> reply = call;
               if (!reply.isError())
                 applySessionState(reply.value(), lockSignalsBefore);
               if (announce)
                 Q_EMIT sessionFound();
             });
}

void LogindEvents::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                              const QStringList& invalidated) {
  if (interface != kSession)
    return;
  applySessionState(changed, lockSignals_);
  if (invalidated.contains(QLatin1String("Active")) || invalidated.contains(QLatin1String("LockedHint")))
    askSessionState(sessionPath_, false);
}

void LogindEvents::applySessionState(const QVariantMap& properties, quint64 lockSignalsBefore) {
  const auto active = properties.constFind(QStringLiteral("Active"));
  if (active != properties.constEnd() && active->canConvert<bool>())
    setActive(active->toBool());
  const auto locked = properties.constFind(QStringLiteral("LockedHint"));
  if (locked != properties.constEnd() && locked->canConvert<bool>() && lockSignalsBefore == lockSignals_)
    setLocked(locked->toBool());
}

void LogindEvents::onSessionLock() {
  ++lockSignals_;
  setLocked(true);
}
void LogindEvents::onSessionUnlock() {
  ++lockSignals_;
  setLocked(false);
}

void LogindEvents::setActive(bool active) {
  if (active == active_)
    return;
  active_ = active;
  Q_EMIT sessionActiveChanged(active);
}

void LogindEvents::setLocked(bool locked) {
  if (locked == locked_)
    return;
  locked_ = locked;
  Q_EMIT sessionLockedChanged(locked);
}

}  // namespace tallyvane
