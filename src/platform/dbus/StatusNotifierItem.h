#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QSet>
#include <QTimer>

#include "app/runtime/ThreadChecker.h"
#include "app/system/StatusNotifierTray.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/dbus/DBusMenuTypes.h"
#include "platform/dbus/TrayItemNames.h"

namespace tallyvane {

// Our tray item over the StatusNotifierItem protocol: the strip picture as its icon pixmaps, the
// strip text as its label, the spoken description as its tooltip, and its menu at /MenuBar. The
// item registers with the desktop's watcher, and again whenever a watcher appears. Whether a
// panel shows items follows the watcher's IsStatusNotifierHostRegistered. Main thread only.
//
// The label is a property that exists only while there is text: a panel that draws labels
// (mate-panel's notification area) draws one instead of the icon whenever the property exists,
// even empty. A label that appears is signalled to the item panels already show. A label that
// goes cannot be: such a panel keeps drawing an empty label, never the icon again, so the item
// registers under a new bus name and retires the old one. xfce4-panel's status tray crashes when
// an item's name goes while it is still reading the item after a signal, so the new name is
// registered first, and the old one is released only after a quiet time in which the item sends
// no signal at all (each reaches the retiring item too: both names are this connection's). One
// name retires at a time; labels that come and go meanwhile are settled when it is released.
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

  // How long a retired bus name stays, silent, before it is released.
  static constexpr int retireAfterMs = 2000;

  // The bus name the item is registered under now; empty until the first turn of the event loop.
  const QString& serviceName() const { return names_.current(); }
  // The earlier bus name waiting to be released; empty when there is none.
  const QString& retiringName() const { return names_.retiring(); }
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
  // Registers a new name when the item may show a label the picture no longer has.
  void renew();
  void releaseRetiredName();
  void registerWithWatcher();
  void setHostRegistered(bool registered);
  // Sends one of the item's change signals, or keeps it for after the retiring name is released.
  void emitSignal(const QString& name);

  QDBusConnection bus_;
  std::unique_ptr<Object> object_;
  std::unique_ptr<DBusMenuExporter> menu_;
  QDBusServiceWatcher watcher_;
  TrayItemNames names_;
  QTimer retireTimer_;
  QSet<QString> heldSignals_;
  bool hostRegistered_ = false;
  bool hostKnown_ = false;
  TrayPicture picture_;
  QList<SniPixmap> pixmaps_;
};

}  // namespace tallyvane
