#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>

#include "app/runtime/ThreadChecker.h"
#include "app/system/StatusNotifierTray.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/dbus/DBusMenuTypes.h"

namespace tallyvane {

// Our tray item over the StatusNotifierItem protocol: the strip picture as its icon pixmaps, the
// strip text as its label (a property that exists only while there is text: a panel that draws
// labels draws one instead of the icon whenever the property exists), the spoken description as
// its tooltip, and its menu at /MenuBar. The item registers with the desktop's watcher, again
// whenever a watcher appears, and under a new bus name whenever the label comes or goes, so
// panels read it afresh. Whether a panel shows items follows the watcher's
// IsStatusNotifierHostRegistered. Main thread only.
class StatusNotifierItem : public StatusNotifierTray {
  Q_OBJECT

 public:
  static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
  static inline const QString itemPath = QStringLiteral("/StatusNotifierItem");
  static inline const QString menuPath = QStringLiteral("/MenuBar");
  static inline const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

  explicit StatusNotifierItem(QDBusConnection bus, QObject* parent = nullptr);
  ~StatusNotifierItem() override;

  void setPicture(const TrayPicture& picture) override;
  void setMenu(const MenuSpec& menu) override;
  void setMenuSource(std::function<MenuSpec()> source) override;
  bool hostRegistered() const override { return hostRegistered_; }
  bool hostKnown() const override { return hostKnown_; }

  // The bus name the item is registered under now; empty until the first turn of the event loop.
  const QString& serviceName() const { return serviceName_; }
  DBusMenuExporter& menuExporter() { return *menu_; }

  // The item's properties as the bus shows them.
  QVariantMap properties() const;
  // "&", "<" and ">" escaped: hosts render the tooltip body as markup.
  static QString toolTipBody(const QString& text);
  static QList<SniPixmap> pixmaps(const TrayPicture& picture);

 private Q_SLOTS:
  void readHostState();
  void hostGone();

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  class Object;
  friend class Object;

  void takeServiceName();
  void registerWithWatcher();
  void setHostRegistered(bool registered);
  void emitSignal(const QString& name, const QVariantList& arguments = {});

  QDBusConnection bus_;
  std::unique_ptr<Object> object_;
  std::unique_ptr<DBusMenuExporter> menu_;
  QDBusServiceWatcher watcher_;
  QString serviceName_;
  int serviceCount_ = 0;
  bool hostRegistered_ = false;
  bool hostKnown_ = false;
  TrayPicture picture_;
  QList<SniPixmap> pixmaps_;
};

}  // namespace tallyvane
