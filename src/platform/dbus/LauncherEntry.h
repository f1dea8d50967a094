#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "app/runtime/ThreadChecker.h"
#include "app/system/StatusNotifierTray.h"
#include "platform/dbus/DBusMenuExporter.h"

namespace tallyvane {

// The launcher's quicklist over com.canonical.Unity.LauncherEntry: an Update signal names our
// desktop entry and the path of a dbusmenu object holding the menu. The menu is a snapshot, taken
// anew each time a launcher is about to show it and on `refresh()`, which announces it again only
// when it changed; without a menu the quicklist is withdrawn. Main thread only.
class LauncherEntry : public QObject, public LauncherQuicklist {
  Q_OBJECT

 public:
  static inline const QString menuPath = QStringLiteral("/LauncherMenu");
  static inline const QString entryPath = QStringLiteral("/LauncherEntry");

  // `desktopId`: the desktop entry's file name without ".desktop".
  LauncherEntry(QDBusConnection bus, QString desktopId, QObject* parent = nullptr);
  ~LauncherEntry() override;

  void setMenuSource(std::function<std::optional<MenuSpec>()> source,
                     std::function<void()> opening = {}) override;
  void refresh() override;

  DBusMenuExporter& menuExporter() { return menu_; }
  bool hasMenu() const { return hasMenu_; }

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  MenuSpec snapshot();
  void announce();

  QDBusConnection bus_;
  QString appUri_;
  DBusMenuExporter menu_;
  std::function<std::optional<MenuSpec>()> source_;
  std::function<void()> opening_;
  bool hasMenu_ = false;
  bool announced_ = false;
};

}  // namespace tallyvane
