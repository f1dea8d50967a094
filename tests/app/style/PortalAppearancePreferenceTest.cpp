#include "app/style/PortalAppearancePreference.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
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
