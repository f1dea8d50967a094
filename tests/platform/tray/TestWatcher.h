#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

namespace tallyvane::test {

// A StatusNotifierWatcher of the test's own, on a connection of its own, recording which items
// registered. Dropping the connection makes the watcher vanish from the bus.
class TestWatcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)

 public:
  TestWatcher(const QString& connectionName, bool host) : name_(connectionName), host_(host) {
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_);
    bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                           QDBusConnection::ExportAllSignals);
    bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
  }
  ~TestWatcher() override {
    auto bus = QDBusConnection(name_);
    bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(name_);
  }

  bool hostRegistered() const { return host_; }
  QStringList items() const { return items_; }
  int protocolVersion() const { return 0; }

  void setHost(bool host) {
    host_ = host;
    if (host) {
      Q_EMIT StatusNotifierHostRegistered();
    } else {
      Q_EMIT StatusNotifierHostUnregistered();
    }
  }

 public Q_SLOTS:
  void RegisterStatusNotifierItem(const QString& service) { items_ << service; }
  void RegisterStatusNotifierHost(const QString&) {}

 Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierHostRegistered();
  void StatusNotifierHostUnregistered();

 private:
  QString name_;
  bool host_;
  QStringList items_;
};

}  // namespace tallyvane::test
