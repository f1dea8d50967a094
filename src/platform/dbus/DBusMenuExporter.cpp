#include "platform/dbus/DBusMenuExporter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QMetaObject>

namespace tallyvane {
namespace {

// What a row stands for: an action row by what it does, so its id follows the action and a click
// meant for an older menu never runs another row; an inert row by its kind and place among its
// kind, since clicking it does nothing.
std::string rowKey(const MenuRow& row, std::size_t ordinal) {
  if ((row.kind == MenuRow::Kind::action || row.kind == MenuRow::Kind::submenu) && !row.actionId.empty()) {
    return "do:" + row.actionId;
  }
  return "at:" + std::to_string(static_cast<int>(row.kind)) + "#" + std::to_string(ordinal);
}

QVariantMap filtered(const QVariantMap& props, const QStringList& names) {
  if (names.isEmpty()) {
    return props;
  }
  QVariantMap out;
  for (const QString& name : names) {
    if (const auto found = props.find(name); found != props.end()) {
      out.insert(name, found.value());
    }
  }
  return out;
}

class DBusMenuAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ textDirection)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

 public:
  explicit DBusMenuAdaptor(DBusMenuExporter* menu) : QDBusAbstractAdaptor(menu), menu_(menu) {
    setAutoRelaySignals(false);
    connect(menu, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
    connect(menu, &DBusMenuExporter::itemsPropertiesUpdated, this, &DBusMenuAdaptor::ItemsPropertiesUpdated);
  }

  uint version() const { return 3; }
  QString textDirection() const { return QStringLiteral("ltr"); }
  QString status() const { return QStringLiteral("normal"); }
  QStringList iconThemePath() const { return {}; }

 public Q_SLOTS:
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                 tallyvane::DBusMenuLayout& layout) {
    return menu_->getLayout(parentId, recursionDepth, propertyNames, layout);
  }
  QList<tallyvane::DBusMenuItemProps> GetGroupProperties(const QList<int>& ids,
                                                         const QStringList& propertyNames) {
    return menu_->getGroupProperties(ids, propertyNames);
  }
  QDBusVariant GetProperty(int id, const QString& name) { return menu_->getProperty(id, name); }
  void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp) {
    menu_->event(id, eventId, data, timestamp);
  }
  QList<int> EventGroup(const QList<tallyvane::DBusMenuEvent>& events) { return menu_->eventGroup(events); }
  bool AboutToShow(int id) { return menu_->aboutToShow(id); }
  QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    return menu_->aboutToShowGroup(ids, idErrors);
  }

 Q_SIGNALS:
  void ItemsPropertiesUpdated(const QList<tallyvane::DBusMenuItemProps>& updatedProps,
                              const QList<tallyvane::DBusMenuItemKeys>& removedProps);
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

 private:
  DBusMenuExporter* menu_;
};

}  // namespace

DBusMenuExporter::DBusMenuExporter(QDBusConnection bus, QString path, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), path_(std::move(path)) {
  registerTrayDBusTypes();
  new DBusMenuAdaptor(this);
  items_[0] = Item{};
  sent_[0] = properties(0);
  registered_ = bus_.registerObject(path_, this, QDBusConnection::ExportAdaptors);
}

DBusMenuExporter::~DBusMenuExporter() {
  if (registered_) {
    bus_.unregisterObject(path_);
  }
}

QString DBusMenuExporter::label(const std::string& text) {
  QString out = QString::fromStdString(text);
  out.replace(QLatin1Char('_'), QStringLiteral("__"));
  return out;
}

void DBusMenuExporter::index(const std::vector<MenuRow>& rows, int parent, const std::string& parentKey,
                             std::map<int, Item>& items) {
  std::map<std::string, std::size_t> seen;
  std::map<MenuRow::Kind, std::size_t> inert;
  for (const MenuRow& row : rows) {
    std::string key = parentKey + "/" + rowKey(row, inert[row.kind]++);
    // Two rows doing the same thing in one menu still get ids of their own.
    if (const std::size_t repeat = seen[key]++; repeat > 0) {
      key += "#" + std::to_string(repeat);
    }
    auto [found, made] = ids_.try_emplace(key, nextId_);
    if (made) {
      ++nextId_;
    }
    const int id = found->second;
    items[parent].children.push_back(id);
    items[id].row = &row;
    index(row.children, id, key, items);
  }
}

bool DBusMenuExporter::setMenu(const MenuSpec& menu) {
  mainThread_.check();
  menu_ = menu;
  std::map<int, Item> items;
  items[0] = Item{};
  index(menu_.rows, 0, std::string(), items);
  bool reshaped = items.size() != items_.size();
  for (auto before = items_.begin(), now = items.begin(); !reshaped && now != items.end(); ++before, ++now) {
    reshaped = before->first != now->first || before->second.children != now->second.children;
  }
  items_ = std::move(items);

  std::map<int, QVariantMap> now;
  for (const auto& [id, item] : items_) {
    now[id] = properties(id);
  }
  if (reshaped) {
    sent_ = std::move(now);
    ++revision_;
    Q_EMIT layoutUpdated(revision_, 0);
    return true;
  }
  QList<DBusMenuItemProps> updated;
  QList<DBusMenuItemKeys> removed;
  for (const auto& [id, props] : now) {
    const QVariantMap& before = sent_[id];
    QVariantMap changed;
    for (auto it = props.begin(); it != props.end(); ++it) {
      if (before.value(it.key()) != it.value()) {
        changed.insert(it.key(), it.value());
      }
    }
    QStringList gone;
    for (auto it = before.begin(); it != before.end(); ++it) {
      if (!props.contains(it.key())) {
        gone << it.key();
      }
    }
    if (!changed.isEmpty()) {
      updated << DBusMenuItemProps{id, changed};
    }
    if (!gone.isEmpty()) {
      removed << DBusMenuItemKeys{id, gone};
    }
  }
  sent_ = std::move(now);
  if (!updated.isEmpty() || !removed.isEmpty()) {
    Q_EMIT itemsPropertiesUpdated(updated, removed);
  }
  return false;
}

QVariantMap DBusMenuExporter::properties(int id) const {
  QVariantMap props;
  const auto found = items_.find(id);
  if (found == items_.end()) {
    return props;
  }
  const MenuRow* row = found->second.row;
  if (!row) {
    props.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return props;
  }
  if (row->kind == MenuRow::Kind::separator) {
    props.insert(QStringLiteral("type"), QStringLiteral("separator"));
    return props;
  }
  props.insert(QStringLiteral("label"), label(row->text));
  props.insert(QStringLiteral("enabled"), row->enabled);
  if (!row->glyph.empty()) {
    props.insert(QStringLiteral("icon-name"), QString::fromStdString(row->glyph));
  }
  if (!row->shortcut.empty()) {
    const QList<QStringList> shortcut{{QStringLiteral("Control"), QString::fromStdString(row->shortcut)}};
    props.insert(QStringLiteral("shortcut"), QVariant::fromValue(shortcut));
  }
  if (row->kind == MenuRow::Kind::submenu) {
    props.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
  }
  return props;
}

DBusMenuLayout DBusMenuExporter::layout(int id, int depth, const QStringList& names) const {
  DBusMenuLayout out;
  out.id = id;
  out.props = filtered(properties(id), names);
  if (depth == 0) {
    return out;
  }
  for (int child : items_.at(id).children) {
    out.children << layout(child, depth < 0 ? -1 : depth - 1, names);
  }
  return out;
}

uint DBusMenuExporter::getLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayout& out) {
  mainThread_.check();
  if (!items_.contains(parentId)) {
    if (calledFromDBus()) {
      sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item %1").arg(parentId));
    }
    return revision_;
  }
  out = layout(parentId, recursionDepth, propertyNames);
  return revision_;
}

QList<DBusMenuItemProps> DBusMenuExporter::getGroupProperties(const QList<int>& ids,
                                                              const QStringList& propertyNames) {
  mainThread_.check();
  QList<DBusMenuItemProps> out;
  for (int id : ids) {
    if (items_.contains(id)) {
      out << DBusMenuItemProps{id, filtered(properties(id), propertyNames)};
    }
  }
  return out;
}

QDBusVariant DBusMenuExporter::getProperty(int id, const QString& name) {
  mainThread_.check();
  const QVariantMap props = properties(id);
  if (!props.contains(name)) {
    if (calledFromDBus()) {
      sendErrorReply(QDBusError::InvalidArgs,
                     QStringLiteral("No property %1 on menu item %2").arg(name).arg(id));
    }
    return QDBusVariant(QVariant(0));
  }
  return QDBusVariant(props.value(name));
}

bool DBusMenuExporter::handleEvent(int id, const QString& eventId) {
  const auto found = items_.find(id);
  if (found == items_.end()) {
    return false;
  }
  const MenuRow* row = found->second.row;
  if (eventId == QLatin1String("clicked") && row && row->kind == MenuRow::Kind::action && row->enabled &&
      row->run) {
    QMetaObject::invokeMethod(
        this, [run = row->run] { run(); }, Qt::QueuedConnection);
  }
  return true;
}

void DBusMenuExporter::event(int id, const QString& eventId, const QDBusVariant&, uint) {
  mainThread_.check();
  if (!handleEvent(id, eventId) && calledFromDBus()) {
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item %1").arg(id));
  }
}

QList<int> DBusMenuExporter::eventGroup(const QList<DBusMenuEvent>& events) {
  mainThread_.check();
  QList<int> errors;
  for (const DBusMenuEvent& e : events) {
    if (!handleEvent(e.id, e.eventId)) {
      errors << e.id;
    }
  }
  return errors;
}

bool DBusMenuExporter::aboutToShow(int id) {
  mainThread_.check();
  if (!items_.contains(id)) {
    return false;
  }
  if (id != 0 || !source_) {
    return false;
  }
  return setMenu(source_());
}

QList<int> DBusMenuExporter::aboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
  mainThread_.check();
  QList<int> updates;
  for (int id : ids) {
    if (!items_.contains(id)) {
      idErrors << id;
    } else if (aboutToShow(id)) {
      updates << id;
    }
  }
  return updates;
}

}  // namespace tallyvane

#include "DBusMenuExporter.moc"
