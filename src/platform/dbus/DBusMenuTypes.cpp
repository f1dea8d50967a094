#include "platform/dbus/DBusMenuTypes.h"

#include <QDBusMetaType>

namespace tallyvane {

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuLayout& m) {
  a.beginStructure();
  a << m.id << m.props;
  a.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const DBusMenuLayout& child : m.children) {
    a << QDBusVariant(QVariant::fromValue(child));
  }
  a.endArray();
  a.endStructure();
  return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayout& m) {
  a.beginStructure();
  a >> m.id >> m.props;
  a.beginArray();
  m.children.clear();
  while (!a.atEnd()) {
    QDBusVariant child;
    a >> child;
    m.children << qdbus_cast<DBusMenuLayout>(child.variant().value<QDBusArgument>());
  }
  a.endArray();
  a.endStructure();
  return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItemProps& m) {
  a.beginStructure();
  a << m.id << m.props;
  a.endStructure();
  return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItemProps& m) {
  a.beginStructure();
  a >> m.id >> m.props;
  a.endStructure();
  return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItemKeys& m) {
  a.beginStructure();
  a << m.id << m.keys;
  a.endStructure();
  return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItemKeys& m) {
  a.beginStructure();
  a >> m.id >> m.keys;
  a.endStructure();
  return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuEvent& m) {
  a.beginStructure();
  a << m.id << m.eventId << m.data << m.timestamp;
  a.endStructure();
  return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuEvent& m) {
  a.beginStructure();
  a >> m.id >> m.eventId >> m.data >> m.timestamp;
  a.endStructure();
  return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p) {
  a.beginStructure();
  a << p.width << p.height << p.argb;
  a.endStructure();
  return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p) {
  a.beginStructure();
  a >> p.width >> p.height >> p.argb;
  a.endStructure();
  return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t) {
  a.beginStructure();
  a << t.iconName << t.pixmaps << t.title << t.text;
  a.endStructure();
  return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t) {
  a.beginStructure();
  a >> t.iconName >> t.pixmaps >> t.title >> t.text;
  a.endStructure();
  return a;
}

void registerTrayDBusTypes() {
  qDBusRegisterMetaType<DBusMenuLayout>();
  qDBusRegisterMetaType<DBusMenuItemProps>();
  qDBusRegisterMetaType<QList<DBusMenuItemProps>>();
  qDBusRegisterMetaType<DBusMenuItemKeys>();
  qDBusRegisterMetaType<QList<DBusMenuItemKeys>>();
  qDBusRegisterMetaType<DBusMenuEvent>();
  qDBusRegisterMetaType<QList<DBusMenuEvent>>();
  qDBusRegisterMetaType<SniPixmap>();
  qDBusRegisterMetaType<QList<SniPixmap>>();
  qDBusRegisterMetaType<SniToolTip>();
  qDBusRegisterMetaType<QList<QStringList>>();
}

}  // namespace tallyvane
