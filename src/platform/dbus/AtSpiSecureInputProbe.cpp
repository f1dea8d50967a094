#include "platform/dbus/AtSpiSecureInputProbe.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QUuid>

namespace tallyvane {
namespace {

const QString registryService = QStringLiteral("org.a11y.atspi.Registry");

}  // namespace

AtSpiSecureInputProbe::AtSpiSecureInputProbe(QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("tallyvane-a11y-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  // Asking for the address starts the accessibility bus where the desktop provides it; enabling
  // accessibility for every application is the user's setting and is left alone.
  const QDBusMessage request =
      QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                     QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(request), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QString> reply = *call;
    call->deleteLater();
    if (!reply.isError() && !reply.value().isEmpty()) {
      connectToBus(reply.value());
    }
  });
}

AtSpiSecureInputProbe::~AtSpiSecureInputProbe() {
  if (bus_) {
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
  }
}

void AtSpiSecureInputProbe::connectToBus(const QString& address) {
  bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, connectionName_));
  if (!bus_->isConnected()) {
    return;
  }
  bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                QStringLiteral("StateChanged"), this, SLOT(onStateChanged(QDBusMessage)));
  focusedServiceWatcher_ =
      new QDBusServiceWatcher(QString(), *bus_, QDBusServiceWatcher::WatchForUnregistration, this);
  connect(focusedServiceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
          [this](const QString& service) {
            if (service == focusedService_) {
              setFocus(QString(), QString());
            }
          });
  // Toolkits send focus events only once somebody registered for them.
  const QDBusMessage registration = QDBusMessage::createMethodCall(
      registryService, QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
      QStringLiteral("RegisterEvent"));
  auto* watcher = new QDBusPendingCallWatcher(
      bus_->asyncCall(QDBusMessage(registration) << QStringLiteral("object:state-changed:focused")), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    listening_ = !call->isError();
    call->deleteLater();
  });
}

void AtSpiSecureInputProbe::onStateChanged(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() < 2 || arguments[0].toString() != QStringLiteral("focused")) {
    return;
  }
  const bool focused = arguments[1].toInt() == 1;
  if (focused) {
    setFocus(message.service(), message.path());
  } else if (message.service() == focusedService_ && message.path() == focusedPath_) {
    setFocus(QString(), QString());
  }
}

void AtSpiSecureInputProbe::setFocus(const QString& service, const QString& path) {
  focusedService_ = service;
  focusedPath_ = path;
  const std::uint64_t sequence = ++focusSequence_;
  if (focusedServiceWatcher_ != nullptr) {
    focusedServiceWatcher_->setWatchedServices(service.isEmpty() ? QStringList() : QStringList{service});
  }
  if (service.isEmpty() || !bus_) {
    passwordFocused_ = false;
    return;
  }
  // The new focus may be a password field: until its role is known, a capture must not start.
  passwordFocused_ = true;
  const QDBusMessage request = QDBusMessage::createMethodCall(
      service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(request), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, sequence](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<std::uint32_t> reply = *call;
    call->deleteLater();
    // Only the answer about the object that still has focus counts.
    if (sequence == focusSequence_) {
      passwordFocused_ = !reply.isError() && reply.value() == passwordTextRole;
    }
  });
}

}  // namespace tallyvane
