#include "platform/dbus/ScreenSaverEvents.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace tallyvane {
namespace {
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
}  // namespace

ScreenSaverEvents::ScreenSaverEvents(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), bus_(std::move(sessionBus)) {}

void ScreenSaverEvents::start() {
  if (!bus_.isConnected())
    return;
  bus_.connect(kScreenSaverService, kPath, kScreenSaverService, QStringLiteral("ActiveChanged"), this,
               SLOT(onActiveChanged(bool)));
  // A screensaver already running at start counts as started.
  auto* watcher = new QDBusPendingCallWatcher(
      bus_.asyncCall(QDBusMessage::createMethodCall(kScreenSaverService, kPath, kScreenSaverService,
                                                    QStringLiteral("GetActive"))),
      this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    QDBusPendingReply<bool> reply = *finished;
    if (!reply.isError() && reply.value())
      onActiveChanged(true);
    finished->deleteLater();
  });
}

void ScreenSaverEvents::onActiveChanged(bool active) {
  if (active == active_)
    return;
  active_ = active;
  Q_EMIT activeChanged(active);
}

}  // namespace tallyvane
