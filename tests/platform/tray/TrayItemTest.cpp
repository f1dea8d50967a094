#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "TestWatcher.h"
#include "app/tray/CompanionMenu.h"
#include "app/tray/DockMenu.h"
#include "app/tray/TrayLabel.h"
#include "app/tray/TrayPresence.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/dbus/DBusMenuTypes.h"
#include "platform/dbus/LauncherEntry.h"
#include "platform/dbus/StatusNotifierItem.h"

namespace tallyvane {
namespace {

using test::TestWatcher;

constexpr int waitMs = 10000;

// Reads the bus as a panel does, from a connection of its own; calls keep the event loop
// running so the item, served by this same thread, can answer.
class Client : public QObject {
  Q_OBJECT

 public:
  Client() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"))) {}
  ~Client() override { QDBusConnection::disconnectFromBus(QStringLiteral("client")); }

  QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                    const QString& member, const QVariantList& arguments = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, member);
    m.setArguments(arguments);
    return bus_.call(m, QDBus::BlockWithGui, waitMs);
  }

  QVariantMap itemProperties(const QString& service) {
    const QDBusMessage reply =
        call(service, StatusNotifierItem::itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("GetAll"), {StatusNotifierItem::itemInterface});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return qdbus_cast<QVariantMap>(reply.arguments().value(0).value<QDBusArgument>());
  }

  DBusMenuLayout layout(const QString& service, const QString& path) {
    const QDBusMessage reply = call(service, path, QStringLiteral("com.canonical.dbusmenu"),
                                    QStringLiteral("GetLayout"), {0, -1, QStringList{}});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return qdbus_cast<DBusMenuLayout>(reply.arguments().value(1).value<QDBusArgument>());
  }

  void listen(const QString& path, const QString& interface, const QString& member, const char* slot) {
    bus_.connect(QString(), path, interface, member, this, slot);
  }

  // Every change signal of the item and every bus name released, in the order they arrive.
  void listenToItem() {
    for (const char* member : {"NewIcon", "NewToolTip", "XAyatanaNewLabel"}) {
      listen(StatusNotifierItem::itemPath, StatusNotifierItem::itemInterface, QString::fromLatin1(member),
             SLOT(onItemSignal(QDBusMessage)));
    }
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                 SLOT(onOwnerChanged(QString, QString, QString)));
  }

  bool owned(const QString& name) { return bus_.interface()->isServiceRegistered(name).value(); }

  QStringList labels;
  QStringList events;
  QList<QVariantMap> launcherUpdates;
  QList<QDBusMessage> menuSignals;

 public Q_SLOTS:
  void onLabel(const QString& label, const QString&) { labels << label; }
  void onLauncherUpdate(const QString&, const QVariantMap& props) { launcherUpdates << props; }
  void onMenuSignal(const QDBusMessage& message) { menuSignals << message; }
  void onItemSignal(const QDBusMessage& message) { events << message.member(); }
  void onOwnerChanged(const QString& name, const QString&, const QString& owner) {
    if (owner.isEmpty() && name.startsWith(QStringLiteral("org.kde.StatusNotifierItem-"))) {
      events << QStringLiteral("released ") + name;
    }
  }

 private:
  QDBusConnection bus_;
};

template <typename T>
T prop(const QVariantMap& props, const QString& name) {
  return qdbus_cast<T>(props.value(name).value<QDBusArgument>());
}

QStringList labelsOf(const DBusMenuLayout& layout) {
  QStringList out;
  for (const DBusMenuLayout& child : layout.children) {
    out << (child.props.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                ? QStringLiteral("---")
                : child.props.value(QStringLiteral("label")).toString());
  }
  return out;
}

// A small application: the tray label and menu over a state the test changes.
struct App {
  TimerMenuState timers;
  ActivityMenuState activity;
  MenuBarLayout layout = MenuBarLayout::standard();
  std::optional<RunningTimer> running;
  bool showsSeconds = false;
  Date started = Date::now() - 125;
  std::vector<std::string> calls;
  int opened = 0;

  TrayLabelState label() const {
    TrayLabelState s;
    s.minuteClock = Date::now();
    s.secondsClock = Date::now();
    s.layout = layout;
    s.running = running.has_value();
    const auto timer = running;
    const bool seconds = showsSeconds;
    const Date start = started;
    s.valuesAt = [timer, seconds, start](Date at) {
      MenuBarValues v;
      v.timer = timer;
      v.showsSeconds = seconds;
      v.elapsedSeconds = timer ? MenuBarValues::elapsedBetween(start, at) : 0;
      return v;
    };
    return s;
  }

  MenuSpec menu() {
    ++opened;
    CompanionMenuActions actions;
    actions.quit = [this] { calls.push_back("quit"); };
    actions.openSettings = [this] { calls.push_back("settings"); };
    TimerMenuActions timerActions;
    timerActions.stop = [this] { calls.push_back("stop"); };
    timerActions.start = [this](const RecentTimer& r) { calls.push_back("start " + r.id); };
    return CompanionMenu::make(activity, timers, actions, timerActions);
  }
};

RunningTimer timerOf(std::string project) {
  RunningTimer t;
  t.id = "t1";
  t.projectName = std::move(project);
  t.clientName = "Studio";
  return t;
}

class TrayItemTest : public ::testing::Test {
 protected:
  void SetUp() override { registerTrayDBusTypes(); }
};

TEST_F(TrayItemTest, RegistersAndServesPictureLabelAndTooltip) {
  TestWatcher watcher(QStringLiteral("watcher"), true);
  Client client;
  client.listen(StatusNotifierItem::itemPath, StatusNotifierItem::itemInterface,
                QStringLiteral("XAyatanaNewLabel"), SLOT(onLabel(QString, QString)));

  App app;
  app.activity.connected = true;
  app.timers.availability = TimerMenuState::Availability::ready;
  app.running = timerOf("R&D_<b>x</b>");
  app.layout = MenuBarLayout({MenuBarItem::project, MenuBarItem::elapsed}, {});
  app.showsSeconds = true;
  app.timers.timer = app.running;

  StatusNotifierItem item(QDBusConnection::sessionBus());
  TrayPresence presence(
      item, [&] { return app.menu(); }, [] { return false; });
  TrayLabel label([&] { return app.label(); }, false);
  QObject::connect(&label, &TrayLabel::pictureChanged, &presence, &TrayPresence::setPicture);
  label.refresh();

  ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, waitMs));
  EXPECT_EQ(watcher.items().size(), 1) << "the first picture is in place before the item registers";
  ASSERT_TRUE(QTest::qWaitFor([&] { return item.hostRegistered(); }, waitMs));
  EXPECT_EQ(presence.mode(), TrayPresence::Mode::statusNotifier);
  const QString service = watcher.items().last();
  EXPECT_EQ(service, item.serviceName());

  const QVariantMap props = client.itemProperties(service);
  EXPECT_EQ(props.value(QStringLiteral("Title")).toString(), QStringLiteral("Tallyvane"));
  EXPECT_EQ(props.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
  EXPECT_TRUE(props.value(QStringLiteral("ItemIsMenu")).toBool());
  EXPECT_EQ(props.value(QStringLiteral("WindowId")).metaType(), QMetaType::fromType<int>());
  EXPECT_EQ(props.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
            StatusNotifierItem::menuPath);
  const auto pixmaps = prop<QList<SniPixmap>>(props, QStringLiteral("IconPixmap"));
  ASSERT_EQ(pixmaps.size(), 2);
  EXPECT_EQ(pixmaps[1].height, 2 * pixmaps[0].height);
  for (const SniPixmap& p : pixmaps) {
    EXPECT_GE(p.height, 16);
    EXPECT_LE(p.height, 48);
    EXPECT_EQ(p.argb.size(), qsizetype{p.width} * p.height * 4);
  }
  // The project's own text, with markup characters escaped for hosts that render the tooltip.
  const auto tip = prop<SniToolTip>(props, QStringLiteral("ToolTip"));
  EXPECT_EQ(tip.title, QStringLiteral("Tallyvane"));
  EXPECT_TRUE(tip.text.contains(QStringLiteral("R&amp;D_&lt;b&gt;x&lt;/b&gt;"))) << tip.text.toStdString();
  const QString labelText = props.value(QStringLiteral("XAyatanaLabel")).toString();
  EXPECT_TRUE(labelText.startsWith(QStringLiteral("R&D_<b>x</b> \u00B7 00:02:"))) << labelText.toStdString();
  EXPECT_EQ(props.value(QStringLiteral("XAyatanaLabelGuide")).toString(), TrayLabel::guide(labelText));

  // A redraw when the seconds clock has moved sends the new label.
  QTest::qWait(1100);
  label.refresh();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !client.labels.isEmpty() && client.labels.last() != labelText; }, waitMs));

  // The strip empties: the label properties go, and the item appears anew to the watcher.
  app.running.reset();
  app.layout = MenuBarLayout::standard();
  label.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.items().size() == 2; }, waitMs));
  EXPECT_EQ(watcher.items().last(), item.serviceName());
  const QVariantMap idle = client.itemProperties(watcher.items().last());
  EXPECT_FALSE(idle.contains(QStringLiteral("XAyatanaLabel")));
  EXPECT_FALSE(idle.contains(QStringLiteral("XAyatanaLabelGuide")));
  EXPECT_TRUE(idle.contains(QStringLiteral("IconPixmap")));
  EXPECT_EQ(prop<SniToolTip>(idle, QStringLiteral("ToolTip")).text,
            QStringLiteral("Tallyvane, no timer running"));
}

// Panels crash when an item's name goes while they still read it after a change signal, and a
// panel that draws labels reads a label's coming from a signal but can only lose one with a new
// item: a label that comes is signalled to the item shown; one that goes makes a new registration
// while the old name stays, silent, until it is released after a quiet time.
TEST_F(TrayItemTest, ALabelThatGoesRegistersANewItemBeforeTheOldNameIsReleasedInSilence) {
  TestWatcher watcher(QStringLiteral("watcher-labels"), true);
  Client client;
  client.listenToItem();
  App app;
  app.activity.connected = true;
  app.timers.availability = TimerMenuState::Availability::ready;
  StatusNotifierItem item(QDBusConnection::sessionBus());
  TrayPresence presence(
      item, [&] { return app.menu(); }, [] { return false; });
  TrayLabel label([&] { return app.label(); }, false);
  QObject::connect(&label, &TrayLabel::pictureChanged, &presence, &TrayPresence::setPicture);
  label.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, waitMs));
  const QString first = item.serviceName();
  EXPECT_FALSE(client.itemProperties(first).contains(QStringLiteral("XAyatanaLabel")));

  // A timer starts: the label comes to the same item, told by its signal.
  app.running = timerOf("Website");
  label.refresh();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return client.events.contains(QStringLiteral("XAyatanaNewLabel")); }, waitMs));
  EXPECT_EQ(client.itemProperties(first).value(QStringLiteral("XAyatanaLabel")).toString(),
            QStringLiteral("2m"));
  QTest::qWait(200);
  EXPECT_EQ(watcher.items(), QStringList{first});

  // It stops: the change is signalled to the item shown, then a new name registers while the old
  // one is still there.
  client.events.clear();
  app.running.reset();
  label.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.items().size() == 2; }, waitMs));
  const QString second = item.serviceName();
  EXPECT_EQ(watcher.items().last(), second);
  EXPECT_NE(second, first);
  EXPECT_TRUE(client.owned(first));
  EXPECT_EQ(item.retiringName(), first);
  EXPECT_FALSE(client.itemProperties(second).contains(QStringLiteral("XAyatanaLabel")));

  // A timer starts again at once: nothing is signalled until the old name is gone, then the label's
  // coming is, once.
  const qsizetype before = client.events.size();
  app.running = timerOf("Website");
  label.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !client.owned(first); }, waitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.events.size() > before + 1; }, waitMs));
  QTest::qWait(200);
  EXPECT_EQ(client.events.mid(before),
            (QStringList{QStringLiteral("released ") + first, QStringLiteral("NewIcon"),
                         QStringLiteral("NewToolTip"), QStringLiteral("XAyatanaNewLabel")}));
  EXPECT_TRUE(item.retiringName().isEmpty());
  EXPECT_EQ(item.serviceName(), second);
  EXPECT_EQ(client.itemProperties(second).value(QStringLiteral("XAyatanaLabel")).toString(),
            QStringLiteral("2m"));
  EXPECT_EQ(watcher.items().size(), 2);
}

// A label that comes and goes while an old name retires reaches no panel: nothing registers until
// the name is released, and the item that stays is never told of an empty label, which would turn
// a panel that draws labels from its icon for good.
TEST_F(TrayItemTest, QuickChangesWhileANameRetiresLeaveTheNewItemAsPanelsReadIt) {
  TestWatcher watcher(QStringLiteral("watcher-quick"), true);
  Client client;
  client.listenToItem();
  App app;
  app.activity.connected = true;
  app.timers.availability = TimerMenuState::Availability::ready;
  StatusNotifierItem item(QDBusConnection::sessionBus());
  TrayPresence presence(
      item, [&] { return app.menu(); }, [] { return false; });
  TrayLabel label([&] { return app.label(); }, false);
  QObject::connect(&label, &TrayLabel::pictureChanged, &presence, &TrayPresence::setPicture);
  label.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, waitMs));
  const QString first = item.serviceName();
  app.running = timerOf("Website");
  label.refresh();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return client.events.contains(QStringLiteral("XAyatanaNewLabel")); }, waitMs));

  // Stop, start, stop, start, stop within one turn of the event loop: the stop is told to the item
  // shown before its name retires, the rest to none.
  client.events.clear();
  for (int change = 0; change < 5; ++change) {
    app.running = change % 2 == 0 ? std::nullopt : std::optional(timerOf("Website"));
    label.refresh();
  }
  const QString second = item.serviceName();
  EXPECT_EQ(item.retiringName(), first);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !client.owned(first); }, waitMs));
  QTest::qWait(200);
  EXPECT_EQ(client.events,
            (QStringList{QStringLiteral("NewIcon"), QStringLiteral("NewToolTip"),
                         QStringLiteral("XAyatanaNewLabel"), QStringLiteral("released ") + first,
                         QStringLiteral("NewIcon"), QStringLiteral("NewToolTip")}));
  EXPECT_EQ(watcher.items(), (QStringList{first, second}));
  EXPECT_TRUE(item.retiringName().isEmpty());
  EXPECT_FALSE(client.itemProperties(second).contains(QStringLiteral("XAyatanaLabel")));
}

TEST_F(TrayItemTest, MenuIsServedClickedAndRebuiltBeforeShowing) {
  TestWatcher watcher(QStringLiteral("watcher"), true);
  Client client;
  App app;
  app.activity.connected = true;
  app.timers.availability = TimerMenuState::Availability::ready;
  app.timers.timer = timerOf("R&D_<b>x</b>");
  StatusNotifierItem item(QDBusConnection::sessionBus());
  TrayPresence presence(
      item, [&] { return app.menu(); }, [] { return false; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, waitMs));
  const QString service = watcher.items().last();
  const QString menu = StatusNotifierItem::menuPath;

  DBusMenuLayout root = client.layout(service, menu);
  EXPECT_EQ(labelsOf(root),
            (QStringList{QStringLiteral("R&D__<b>x</b>"), QStringLiteral("Studio \u00B7 0m"),
                         QStringLiteral("Stop Timer"), QStringLiteral("---"),
                         QStringLiteral("Start New Timer\u2026"), QStringLiteral("---"),
                         QStringLiteral("Auto Track: Off"), QStringLiteral("Open Tallyvane"),
                         QStringLiteral("Set Up Auto Track\u2026"), QStringLiteral("---"),
                         QStringLiteral("Settings\u2026"), QStringLiteral("Open Tallyvane on the Web"),
                         QStringLiteral("---"), QStringLiteral("Quit Tallyvane")}));
  EXPECT_FALSE(root.children[0].props.value(QStringLiteral("enabled")).toBool());
  const auto shortcut = qdbus_cast<QList<QStringList>>(
      root.children.last().props.value(QStringLiteral("shortcut")).value<QDBusArgument>());
  EXPECT_EQ(shortcut, (QList<QStringList>{{QStringLiteral("Control"), QStringLiteral("q")}}));

  // A click runs the row's action; an unknown id is reported back.
  const int stopId = root.children[2].id;
  client.call(service, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
              {stopId, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app.calls.empty(); }, waitMs));
  EXPECT_EQ(app.calls, std::vector<std::string>{"stop"});
  DBusMenuEvent quit{root.children.last().id, QStringLiteral("clicked"), QDBusVariant(0), 0};
  DBusMenuEvent unknown{9999, QStringLiteral("clicked"), QDBusVariant(0), 0};
  const QDBusMessage group =
      client.call(service, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("EventGroup"),
                  {QVariant::fromValue(QList<DBusMenuEvent>{quit, unknown})});
  EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().value(0).value<QDBusArgument>()), QList<int>{9999});
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.calls.size() == 2; }, waitMs));
  EXPECT_EQ(app.calls.back(), "quit");

  // A change of texts alone updates the rows' properties; a change of rows, the layout.
  client.listen(menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("ItemsPropertiesUpdated"),
                SLOT(onMenuSignal(QDBusMessage)));
  client.listen(menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("LayoutUpdated"),
                SLOT(onMenuSignal(QDBusMessage)));
  app.timers.elapsedSeconds = 3600;
  presence.menuChanged();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !client.menuSignals.isEmpty(); }, waitMs));
  ASSERT_EQ(client.menuSignals.first().member(), QStringLiteral("ItemsPropertiesUpdated"));
  const auto updated = qdbus_cast<QList<DBusMenuItemProps>>(
      client.menuSignals.first().arguments().value(0).value<QDBusArgument>());
  ASSERT_EQ(updated.size(), 1);
  EXPECT_EQ(updated[0].id, root.children[1].id);
  EXPECT_EQ(updated[0].props,
            (QVariantMap{{QStringLiteral("label"), QStringLiteral("Studio \u00B7 1h 0m")}}));

  // About to show: the menu is built from a fresh state and the host told to read it again.
  const int openedBefore = app.opened;
  app.timers.timer.reset();
  const QDBusMessage shown = client.call(service, menu, QStringLiteral("com.canonical.dbusmenu"),
                                         QStringLiteral("AboutToShow"), {0});
  EXPECT_TRUE(shown.arguments().value(0).toBool());
  EXPECT_EQ(app.opened, openedBefore + 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.menuSignals.size() == 2; }, waitMs));
  EXPECT_EQ(client.menuSignals.last().member(), QStringLiteral("LayoutUpdated"));
  root = client.layout(service, menu);
  EXPECT_EQ(labelsOf(root).first(), QStringLiteral("No timer running"));
  // The old id of "Stop Timer" no longer reaches any row.
  const QDBusMessage stale =
      client.call(service, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                  {stopId, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
  EXPECT_EQ(stale.type(), QDBusMessage::ErrorMessage);
}

TEST_F(TrayItemTest, QtTrayIsNotShownWhileTheHostStateIsBeingRead) {
  TestWatcher watcher(QStringLiteral("watcher-host"), true);
  App app;
  StatusNotifierItem item(QDBusConnection::sessionBus());
  EXPECT_FALSE(item.hostKnown());
  // Qt finds a tray too, as it does beside an XEmbed dock: the item's host comes first all the same.
  TrayPresence presence(
      item, [&] { return app.menu(); }, [] { return true; });
  std::vector<TrayPresence::Mode> modes{presence.mode()};
  QObject::connect(&presence, &TrayPresence::modeChanged,
                   [&](TrayPresence::Mode mode) { modes.push_back(mode); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return item.hostRegistered(); }, waitMs));
  EXPECT_TRUE(item.hostKnown());
  EXPECT_EQ(modes,
            (std::vector<TrayPresence::Mode>{TrayPresence::Mode::none, TrayPresence::Mode::statusNotifier}));
}

TEST_F(TrayItemTest, RegistersAgainWhenAWatcherAppearsAndFollowsTheHost) {
  Client client;
  App app;
  StatusNotifierItem item(QDBusConnection::sessionBus());
  TrayPresence presence(item, [&] { return app.menu(); });
  // No watcher: no host, and without a tray of Qt's own no tray at all.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item.serviceName().isEmpty(); }, waitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item.hostKnown(); }, waitMs));
  EXPECT_FALSE(item.hostRegistered());
  EXPECT_EQ(presence.mode(), TrayPresence::Mode::none);
  EXPECT_FALSE(presence.trayShown());
  // The item and its menu are served all the same.
  EXPECT_TRUE(client.itemProperties(item.serviceName()).contains(QStringLiteral("Title")));
  EXPECT_FALSE(labelsOf(client.layout(item.serviceName(), StatusNotifierItem::menuPath)).isEmpty());

  {
    TestWatcher watcher(QStringLiteral("watcher-late"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, waitMs));
    EXPECT_FALSE(item.hostRegistered());
    watcher.setHost(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.hostRegistered(); }, waitMs));
    EXPECT_EQ(presence.mode(), TrayPresence::Mode::statusNotifier);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item.hostRegistered(); }, waitMs));
  EXPECT_FALSE(presence.trayShown());

  TestWatcher again(QStringLiteral("watcher-again"), true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return again.items() == QStringList{item.serviceName()}; }, waitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return presence.trayShown(); }, waitMs));
}

TEST_F(TrayItemTest, LauncherQuicklistIsASnapshotMenu) {
  Client client;
  client.listen(LauncherEntry::entryPath, QStringLiteral("com.canonical.Unity.LauncherEntry"),
                QStringLiteral("Update"), SLOT(onLauncherUpdate(QString, QVariantMap)));
  TimerMenuState timers;
  timers.availability = TimerMenuState::Availability::ready;
  timers.timer = timerOf("Website");
  timers.busy = true;
  bool signedIn = true;
  int stops = 0;
  TimerMenuActions actions;
  actions.stop = [&] { ++stops; };
  int openings = 0;
  LauncherEntry launcher(QDBusConnection::sessionBus(), QStringLiteral("tallyvane"));
  launcher.setMenuSource(
      [&]() -> std::optional<MenuSpec> {
        if (!signedIn) {
          return std::nullopt;
        }
        return DockMenu::make(timers, actions);
      },
      [&] { ++openings; });
  launcher.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !client.launcherUpdates.isEmpty(); }, waitMs));
  EXPECT_EQ(client.launcherUpdates.last().value(QStringLiteral("quicklist")).toString(),
            LauncherEntry::menuPath);

  const QString self = QDBusConnection::sessionBus().baseService();
  DBusMenuLayout root = client.layout(self, LauncherEntry::menuPath);
  ASSERT_EQ(labelsOf(root).size(), 5);
  EXPECT_EQ(labelsOf(root)[2], QStringLiteral("Stop Timer"));
  EXPECT_FALSE(root.children[2].props.value(QStringLiteral("enabled")).toBool());
  EXPECT_FALSE(root.children[2].props.contains(QStringLiteral("shortcut")));

  // The state changes while the menu is open: the menu stays as it was taken.
  timers.busy = false;
  root = client.layout(self, LauncherEntry::menuPath);
  EXPECT_FALSE(root.children[2].props.value(QStringLiteral("enabled")).toBool());
  // The next showing takes a new snapshot, and counts as the menu opening; a refresh does not.
  EXPECT_EQ(openings, 0);
  client.call(self, LauncherEntry::menuPath, QStringLiteral("com.canonical.dbusmenu"),
              QStringLiteral("AboutToShow"), {0});
  root = client.layout(self, LauncherEntry::menuPath);
  EXPECT_TRUE(root.children[2].props.value(QStringLiteral("enabled")).toBool());
  EXPECT_EQ(openings, 1);

  // Signed out: the quicklist is withdrawn.
  signedIn = false;
  const auto updates = client.launcherUpdates.size();
  launcher.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.launcherUpdates.size() > updates; }, waitMs));
  EXPECT_EQ(client.launcherUpdates.last().value(QStringLiteral("quicklist")).toString(), QString());
  EXPECT_TRUE(client.layout(self, LauncherEntry::menuPath).children.isEmpty());
  EXPECT_EQ(stops, 0);
}

// A click a host sends for an older menu of the same shape either runs the action it was meant for
// or is refused; it never runs the row that now sits in that place.
TEST_F(TrayItemTest, AClickForAnOlderMenuNeverRunsAnotherRow) {
  std::vector<std::string> ran;
  const auto menuStarting = [&ran](const std::string& id) {
    MenuSpec menu;
    menu.rows.push_back(MenuRow::line("Today: " + id));
    menu.rows.push_back(
        MenuRow::button("Start " + id, "start-again:" + id, [&ran, id] { ran.push_back(id); }));
    menu.rows.push_back(MenuRow::button("Quit Tallyvane", "quit", [&ran] { ran.push_back("quit"); }));
    return menu;
  };
  DBusMenuExporter exporter(QDBusConnection::sessionBus(), QStringLiteral("/OlderMenu"));
  exporter.setMenu(menuStarting("A"));
  DBusMenuLayout first;
  exporter.getLayout(0, -1, {}, first);
  ASSERT_EQ(first.children.size(), 3);
  const int startA = first.children[1].id;
  const int quit = first.children[2].id;

  // The row in the middle now starts another timer: the host must read the layout again.
  QSignalSpy layouts(&exporter, &DBusMenuExporter::layoutUpdated);
  EXPECT_TRUE(exporter.setMenu(menuStarting("B")));
  EXPECT_EQ(layouts.size(), 1);
  DBusMenuLayout second;
  exporter.getLayout(0, -1, {}, second);
  EXPECT_EQ(second.children[0].id, first.children[0].id);
  EXPECT_NE(second.children[1].id, startA);
  EXPECT_EQ(second.children[2].id, quit);

  const QList<int> refused =
      exporter.eventGroup({DBusMenuEvent{startA, QStringLiteral("clicked"), QDBusVariant(0), 0},
                           DBusMenuEvent{quit, QStringLiteral("clicked"), QDBusVariant(0), 0}});
  EXPECT_EQ(refused, QList<int>{startA});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ran.empty(); }, waitMs));
  QTest::qWait(50);
  EXPECT_EQ(ran, std::vector<std::string>{"quit"});

  // Back to the first menu: its start row answers to its old id again, and runs only itself.
  exporter.setMenu(menuStarting("A"));
  EXPECT_TRUE(
      exporter.eventGroup({DBusMenuEvent{startA, QStringLiteral("clicked"), QDBusVariant(0), 0}}).isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, waitMs));
  EXPECT_EQ(ran.back(), "A");
}

}  // namespace
}  // namespace tallyvane

#include "TrayItemTest.moc"
#include "moc_TestWatcher.cpp"
