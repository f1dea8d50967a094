#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include "app/runtime/ThreadChecker.h"
#include "app/system/MenuSpec.h"
#include "platform/dbus/DBusMenuTypes.h"

namespace tallyvane {

// Serves a MenuSpec as a com.canonical.dbusmenu object, which panels read to draw a tray item's
// or a launcher's menu. An action row's id follows what the row does (its `actionId`), so a click
// sent for an older menu runs the same action or, when the new menu lacks it, is refused; it never
// reaches another row. Every change is announced: the same ids in the same places with changed
// properties by ItemsPropertiesUpdated, any other change by LayoutUpdated. Labels double each "_",
// which panels would otherwise take as a mnemonic. A click runs its row's action on the next turn
// of the event loop, after the reply. Main thread only.
class DBusMenuExporter : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  DBusMenuExporter(QDBusConnection bus, QString path, QObject* parent = nullptr);
  ~DBusMenuExporter() override;

  // False when the path is taken on the bus.
  bool registered() const { return registered_; }
  const QString& path() const { return path_; }

  // Returns whether the host must read the layout again.
  bool setMenu(const MenuSpec& menu);
  const MenuSpec& menu() const { return menu_; }
  // Asked for a fresh menu whenever a host is about to show the menu.
  void setMenuSource(std::function<MenuSpec()> source) { source_ = std::move(source); }
  uint revision() const { return revision_; }

  // A dbusmenu label for a plain text.
  static QString label(const std::string& text);

  // The dbusmenu calls (the adaptor forwards them here).
  uint getLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayout& layout);
  QList<DBusMenuItemProps> getGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
  QDBusVariant getProperty(int id, const QString& name);
  void event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
  QList<int> eventGroup(const QList<DBusMenuEvent>& events);
  bool aboutToShow(int id);
  QList<int> aboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

 Q_SIGNALS:
  void layoutUpdated(uint revision, int parent);
  void itemsPropertiesUpdated(const QList<tallyvane::DBusMenuItemProps>& updated,
                              const QList<tallyvane::DBusMenuItemKeys>& removed);

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  struct Item {
    const MenuRow* row = nullptr;  // none for the root
    std::vector<int> children;
  };

  void index(const std::vector<MenuRow>& rows, int parent, const std::string& parentKey,
             std::map<int, Item>& items);
  QVariantMap properties(int id) const;
  DBusMenuLayout layout(int id, int depth, const QStringList& names) const;
  bool handleEvent(int id, const QString& eventId);

  QDBusConnection bus_;
  QString path_;
  bool registered_ = false;
  MenuSpec menu_;
  std::function<MenuSpec()> source_;
  std::map<int, Item> items_;
  std::map<int, QVariantMap> sent_;
  // Every row key seen so far and its id; an id is never given to another key.
  std::map<std::string, int> ids_;
  int nextId_ = 1;
  uint revision_ = 1;
};

}  // namespace tallyvane
