#include "app/style/PortalAppearancePreference.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <map>
#include <memory>

namespace tallyvane {
namespace {

// The desktop portal's Settings interface as a test serves it: Read answers a variant wrapped in
// one more variant (as portals before version 2 do), unknown keys fail, and `change` announces a
// new value.
class FakePortal final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}

  std::map<std::pair<QString, QString>, QVariant> values;

  void change(const QString& group, const QString& key, const QVariant& value) {
    values[{group, key}] = value;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    bus_.send(signal);
  }

 public Q_SLOTS:
  QDBusVariant Read(const QString& group, const QString& key) {
    const auto found = values.find({group, key});
    if (found == values.end()) {
      sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
      return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)));
  }

 private:
  QDBusConnection bus_;
};

// A private session bus of our own for each test.
class PortalAppearancePreferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
      GTEST_SKIP() << "dbus-daemon is not installed";
    }
    bus_.start(daemon,
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus_.waitForReadyRead(10000));
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
    bus_.kill();
    bus_.waitForFinished();
  }

  QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address_, name); }

  std::unique_ptr<FakePortal> servePortal() {
    QDBusConnection bus = connect(QStringLiteral("portal"));
    auto portal = std::make_unique<FakePortal>(bus);
    EXPECT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal.get(),
                                   QDBusConnection::ExportAllSlots));
    EXPECT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    return portal;
  }

  QProcess bus_;
  QString address_;
};

TEST_F(PortalAppearancePreferenceTest, ReadsAndFollowsTheDesktopsWishes) {
  auto portal = servePortal();
  portal->values[{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")}] = 1u;
  portal->values[{QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")}] =
      false;
  PortalAppearancePreference preference(connect(QStringLiteral("reader")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return preference.colorScheme() && preference.reduceMotion(); }, 10000));
  EXPECT_EQ(preference.colorScheme(), ActivityAppearance::ColorScheme::dark);

  QSignalSpy changed(&preference, &AppearancePreference::changed);
  portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return preference.colorScheme() == ActivityAppearance::ColorScheme::light; }, 10000));
  portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0u);
  portal->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !preference.colorScheme() && !preference.reduceMotion(); }, 10000));
  EXPECT_EQ(changed.count(), 3);
}

// The same through python3-dbusmock standing in for xdg-desktop-portal, which answers Read with the
// value in one variant (as portals of version 2 do) and announces changes with SettingChanged.
TEST_F(PortalAppearancePreferenceTest, FollowsAPortalServedByDbusmock) {
  QProcess check;
  check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
  if (!check.waitForFinished(30000) || check.exitCode() != 0)
    GTEST_SKIP() << "python3-dbusmock is not installed";
  const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
  const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
  QProcess mock;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
  mock.setProcessEnvironment(environment);
  mock.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"), service,
                                                  path, QStringLiteral("org.freedesktop.portal.Settings")});
  QDBusConnection control = connect(QStringLiteral("portal"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return control.interface()->isServiceRegistered(service).value(); }, 30000));
  const auto mockCall = [&](const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    const QDBusMessage reply = control.call(call);
    EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
  };
  mockCall(QStringLiteral("AddMethod"),
           {QString(), QStringLiteral("Read"), QStringLiteral("ss"), QStringLiteral("v"),
            QStringLiteral(
                "ret = {('org.freedesktop.appearance', 'color-scheme'): dbus.UInt32(1)}[tuple(args)]")});

  PortalAppearancePreference preference(connect(QStringLiteral("reader")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return preference.colorScheme().has_value(); }, 10000));
  EXPECT_EQ(preference.colorScheme(), ActivityAppearance::ColorScheme::dark);
  EXPECT_FALSE(preference.reduceMotion());

  mockCall(QStringLiteral("EmitSignal"),
           {QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"),
            QStringLiteral("ssv"),
            QVariant::fromValue(QVariantList{QStringLiteral("org.freedesktop.appearance"),
                                             QStringLiteral("color-scheme"), QVariant(2u)})});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return preference.colorScheme() == ActivityAppearance::ColorScheme::light; }, 10000));
  mock.kill();
  mock.waitForFinished();
}

TEST_F(PortalAppearancePreferenceTest, WithoutAPortalThePaletteDecidesAndMotionStaysOn) {
  PortalAppearancePreference preference(connect(QStringLiteral("reader")));
  QTest::qWait(200);
  EXPECT_FALSE(preference.colorScheme());
  EXPECT_FALSE(preference.reduceMotion());
  QPalette dark;
  dark.setColor(QPalette::Window, Qt::black);
  dark.setColor(QPalette::WindowText, Qt::white);
  EXPECT_EQ(preference.scheme(dark), ActivityAppearance::ColorScheme::dark);
  EXPECT_EQ(preference.duration(250), 250);
}

}  // namespace
}  // namespace tallyvane

#include "PortalAppearancePreferenceTest.moc"
