#include "app/style/PortalAppearancePreference.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tallyvane {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// Read answers a variant that older portals wrap in one more variant.
QVariant unwrapped(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

PortalAppearancePreference::PortalAppearancePreference(QDBusConnection bus, QObject* parent)
    : AppearancePreference(parent), bus_(std::move(bus)) {
  if (!bus_.isConnected()) {
    return;
  }
  // The slot's argument type is looked up by name, which needs it registered first.
  qRegisterMetaType<QDBusVariant>();
  bus_.connect(service, path, settings, QStringLiteral("SettingChanged"), this,
               SLOT(settingChanged(QString, QString, QDBusVariant)));
  read(appearanceGroup, schemeKey);
  read(interfaceGroup, animationsKey);
}

void PortalAppearancePreference::read(const QString& group, const QString& key) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, settings, QStringLiteral("Read"));
  call << group << key;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    if (!reply.isError()) {
      apply(group, key, unwrapped(reply.value().variant()));
    }
  });
}

void PortalAppearancePreference::settingChanged(const QString& group, const QString& key,
                                                const QDBusVariant& value) {
  apply(group, key, unwrapped(value.variant()));
}

void PortalAppearancePreference::apply(const QString& group, const QString& key, const QVariant& value) {
  if (group == appearanceGroup && key == schemeKey) {
    bool ok = false;
    const uint wish = value.toUInt(&ok);
    std::optional<ActivityAppearance::ColorScheme> next;
    if (ok && wish == 1) {
      next = ActivityAppearance::ColorScheme::dark;
    } else if (ok && wish == 2) {
      next = ActivityAppearance::ColorScheme::light;
    }
    if (next != scheme_) {
      scheme_ = next;
      Q_EMIT changed();
    }
  } else if (group == interfaceGroup && key == animationsKey && value.userType() == QMetaType::Bool) {
    const bool reduce = !value.toBool();
    if (reduce != reduceMotion_) {
      reduceMotion_ = reduce;
      Q_EMIT changed();
    }
  }
}

}  // namespace tallyvane
