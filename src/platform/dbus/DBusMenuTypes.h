#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tallyvane {

// The wire types of the dbusmenu and StatusNotifierItem protocols.

struct DBusMenuLayout {  // (ia{sv}av), children as variants holding the same type
  int id = 0;
  QVariantMap props;
  QList<DBusMenuLayout> children;
};

struct DBusMenuItemProps {  // (ia{sv})
  int id = 0;
  QVariantMap props;
};

struct DBusMenuItemKeys {  // (ias)
  int id = 0;
  QStringList keys;
};

struct DBusMenuEvent {  // (isvu)
  int id = 0;
  QString eventId;
  QDBusVariant data;
  uint timestamp = 0;
};

struct SniPixmap {  // (iiay), ARGB32 in network byte order
  int width = 0;
  int height = 0;
  QByteArray argb;
};

struct SniToolTip {  // (sa(iiay)ss)
  QString iconName;
  QList<SniPixmap> pixmaps;
  QString title;
  QString text;
};

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuLayout& m);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayout& m);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItemProps& m);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItemProps& m);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItemKeys& m);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItemKeys& m);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuEvent& m);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuEvent& m);
QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p);
const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p);
QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t);
const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t);

// Registers every type above (and their lists) with QtDBus; call before any object is exported.
// Without it QtDBus silently drops the properties and methods that use them.
void registerTrayDBusTypes();

}  // namespace tallyvane

Q_DECLARE_METATYPE(tallyvane::DBusMenuLayout)
Q_DECLARE_METATYPE(tallyvane::DBusMenuItemProps)
Q_DECLARE_METATYPE(tallyvane::DBusMenuItemKeys)
Q_DECLARE_METATYPE(tallyvane::DBusMenuEvent)
Q_DECLARE_METATYPE(tallyvane::SniPixmap)
Q_DECLARE_METATYPE(tallyvane::SniToolTip)
