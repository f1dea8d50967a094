// Secure input from the accessibility bus, with the bus's side played by the test on a private
// session bus so that it can hold an application's answer about the role of its focused object.
#include "platform/dbus/AtSpiSecureInputProbe.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QTest>
#include <QVariantMap>
#include <cstdint>
#include <vector>

namespace tallyvane {
namespace {

constexpr int kProbeWaitMs = 20000;

// The accessibility bus (here the session bus itself), its event registry, and an application
// whose role answers wait until the test gives them.
class AccessibilityStandIn : public QObject {
  Q_OBJECT

 public:
  std::vector<QDBusMessage> heldRoleQuestions;

 public Q_SLOTS:
  QString GetAddress() { return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"); }
  void RegisterEvent(const QString&) {}
  std::uint32_t GetRole(const QDBusMessage& message) {
    message.setDelayedReply(true);
    heldRoleQuestions.push_back(message);
    return 0;
  }
};

class AtSpiSecureInputProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    const auto options = QDBusConnection::ExportAllSlots;
    ASSERT_TRUE(bus.registerObject("/org/a11y/bus", "org.a11y.Bus", &standIn, options));
    ASSERT_TRUE(bus.registerObject("/org/a11y/atspi/registry", "org.a11y.atspi.Registry", &standIn, options));
    for (const char* path : {"/field/1", "/field/2"}) {
      ASSERT_TRUE(bus.registerObject(path, "org.a11y.atspi.Accessible", &standIn, options));
    }
    ASSERT_TRUE(bus.registerService("org.a11y.Bus"));
    ASSERT_TRUE(bus.registerService("org.a11y.atspi.Registry"));
  }

  void TearDown() override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService("org.a11y.Bus");
    bus.unregisterService("org.a11y.atspi.Registry");
    for (const char* path : {"/org/a11y/bus", "/org/a11y/atspi/registry", "/field/1", "/field/2"}) {
      bus.unregisterObject(path);
    }
  }

  static void focus(const QString& path) {
    QDBusMessage event = QDBusMessage::createSignal(path, "org.a11y.atspi.Event.Object", "StateChanged");
    event << QStringLiteral("focused") << 1 << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
    ASSERT_TRUE(QDBusConnection::sessionBus().send(event));
  }

  // Answers the role question held longest.
  void answerRole(std::uint32_t role) {
    ASSERT_FALSE(standIn.heldRoleQuestions.empty());
    const QDBusMessage question = standIn.heldRoleQuestions.front();
    standIn.heldRoleQuestions.erase(standIn.heldRoleQuestions.begin());
    ASSERT_TRUE(QDBusConnection::sessionBus().send(question.createReply(QVariant::fromValue(role))));
  }

  AccessibilityStandIn standIn;
};

TEST_F(AtSpiSecureInputProbeTest, AMoveOfFocusIsSecureInputUntilTheNewFocusIsKnown) {
  constexpr std::uint32_t pushButtonRole = 43;
  AtSpiSecureInputProbe probe;
  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.isListening(); }, kProbeWaitMs));
  EXPECT_FALSE(probe.secureInputIsOn());

  struct Move {
    const char* path;
    std::uint32_t role;
    bool secure;
  };
  for (const Move& move : {Move{"/field/1", AtSpiSecureInputProbe::passwordTextRole, true},
                           Move{"/field/2", pushButtonRole, false},
                           Move{"/field/1", AtSpiSecureInputProbe::passwordTextRole, true}}) {
    focus(move.path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.heldRoleQuestions.empty(); }, kProbeWaitMs))
        << move.path;
    // The focus has moved and its role is not known yet.
    EXPECT_TRUE(probe.secureInputIsOn()) << move.path;
    answerRole(move.role);
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.secureInputIsOn() == move.secure; }, kProbeWaitMs))
        << move.path;
  }
}

}  // namespace
}  // namespace tallyvane

#include "AtSpiSecureInputProbeTest.moc"
