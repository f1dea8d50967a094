// The Linux system events end to end, against python3-dbusmock's logind, timedate1 and
// screensaver on private buses (tests/env/with-buses), and without any of them.
#include "platform/dbus/LinuxSystemEvents.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimeZone>
#include <csignal>
#include <memory>
#include <vector>

#include "platform/dbus/LogindEvents.h"
#include "platform/dbus/TimeChangeEvents.h"

namespace tallyvane {
namespace {

constexpr int kWaitMs = 20000;
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

// Runs gdbus against the mocks; every call must succeed.
QString gdbus(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("gdbus"), arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(u' ').toStdString();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString logind(const QString& path, const QString& method, const QStringList& arguments = {}) {
  return gdbus(QStringList{QStringLiteral("call"), QStringLiteral("--system"), QStringLiteral("-d"),
                           QStringLiteral("org.freedesktop.login1"), QStringLiteral("-o"), path,
                           QStringLiteral("-m"), method} +
               arguments);
}

void emitManagerSignal(const QString& name, bool value) {
  logind(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.DBus.Mock.EmitSignal"),
         {QStringLiteral("org.freedesktop.login1.Manager"), name, QStringLiteral("b"),
          value ? QStringLiteral("[<true>]") : QStringLiteral("[<false>]")});
}

// The inhibitors logind holds, as "what/mode".
QStringList inhibitors() {
  auto call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
  const auto reply = QDBusConnection::systemBus().call(call);
  QStringList found;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return found;
  const auto list = reply.arguments().constFirst().value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    QString what, who, why, mode;
    quint32 uid = 0, pid = 0;
    list.beginStructure();
    list >> what >> who >> why >> mode >> uid >> pid;
    list.endStructure();
    found << what + u'/' + mode;
  }
  list.endArray();
  return found;
}

// Every event the interface reports, in order, by name.
struct Recorder {
  explicit Recorder(SystemEvents& events) {
    auto note = [this](const char* name) { return [this, name] { seen << QString::fromLatin1(name); }; };
    QObject::connect(&events, &SystemEvents::willSleep, [this](SleepDeferral deferral) {
      seen << QStringLiteral("willSleep");
      if (holdSleep)
        held.push_back(deferral);
    });
    QObject::connect(&events, &SystemEvents::didWake, note("didWake"));
    QObject::connect(&events, &SystemEvents::sessionDidResignActive, note("resignActive"));
    QObject::connect(&events, &SystemEvents::sessionDidBecomeActive, note("becomeActive"));
    QObject::connect(&events, &SystemEvents::screenLocked, note("locked"));
    QObject::connect(&events, &SystemEvents::screenUnlocked, note("unlocked"));
    QObject::connect(&events, &SystemEvents::screensaverDidStart, note("screensaverStart"));
    QObject::connect(&events, &SystemEvents::screensaverDidStop, note("screensaverStop"));
    QObject::connect(&events, &SystemEvents::timeZoneChanged, note("timeZone"));
    QObject::connect(&events, &SystemEvents::sessionEnding, note("sessionEnding"));
    QObject::connect(&events, &SystemEvents::sessionAvailabilityChanged, [this](bool available) {
      seen << QString::fromLatin1(available ? "available" : "unavailable");
    });
  }
  // Names what was seen when it differs, since the order of the events is what a failure is about.
  ::testing::AssertionResult waitFor(const QStringList& expected) {
    if (QTest::qWaitFor([&] { return seen.size() >= expected.size(); }, kWaitMs) && seen == expected)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "saw [" << seen.join(QStringLiteral(", ")).toStdString() << "], expected ["
           << expected.join(QStringLiteral(", ")).toStdString() << "]";
  }
  QStringList seen;
  bool holdSleep = false;
  std::vector<SleepDeferral> held;
};

class LinuxSystemEventsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString manager = QStringLiteral("/org/freedesktop/login1");
    logind(manager, QStringLiteral("org.freedesktop.DBus.Mock.AddSession"),
           {QStringLiteral("c1"), QStringLiteral("seat0"), QString::number(::getuid()),
            QStringLiteral("tester"), QStringLiteral("true")});
    // logind answers which session a process belongs to; the template lacks the call. A test
    // clears the answer to see the user's display session followed instead.
    logind(manager, QStringLiteral("org.freedesktop.DBus.Mock.AddMethod"),
           {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"),
            QStringLiteral("u"), QStringLiteral("o"), QStringLiteral("ret = self.pid_session")});
    // The template's GetUser adds a number to a string and fails; answer as logind does.
    logind(manager, QStringLiteral("org.freedesktop.DBus.Mock.AddMethod"),
           {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetUser"), QStringLiteral("u"),
            QStringLiteral("o"), QStringLiteral("ret = '/org/freedesktop/login1/user/%d' % args[0]")});
    logind(manager, QStringLiteral("org.freedesktop.DBus.Mock.AddMethod"),
           {QStringLiteral("org.tallyvane.Test"), QStringLiteral("SetPidSession"), QStringLiteral("s"),
            QString(), QStringLiteral("self.pid_session = args[0]")});
  }

  void SetUp() override {
    logind(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.tallyvane.Test.SetPidSession"),
           {kSessionPath});
  }

  // Starts the events and waits until the session's state has been read and both inhibitors are
  // held. The session's path is known before its state arrives: a signal sent in between would be
  // undone by that older state, which a slow machine lets happen.
  void start() {
    events = std::make_unique<LinuxSystemEvents>();
    recorder = std::make_unique<Recorder>(*events);
    sessionRead = false;
    QObject::connect(&events->logind(), &LogindEvents::sessionFound, [this] { sessionRead = true; });
    events->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessionRead; }, kWaitMs));
    ASSERT_EQ(events->logind().sessionPath(), kSessionPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitors().size() == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->logind().holdsSleepInhibitor(); }, kWaitMs));
  }

  void TearDown() override {
    recorder.reset();
    events.reset();
    // The next test starts with no inhibitor of ours left.
    EXPECT_TRUE(QTest::qWaitFor([] { return inhibitors().isEmpty(); }, kWaitMs))
        << inhibitors().join(u' ').toStdString();
    // And with the session active and unlocked.
    logind(kSessionPath, QStringLiteral("org.freedesktop.DBus.Mock.UpdateProperties"),
           {QStringLiteral("org.freedesktop.login1.Session"),
            QStringLiteral("{'Active': <true>, 'LockedHint': <false>}")});
  }

  std::unique_ptr<LinuxSystemEvents> events;
  std::unique_ptr<Recorder> recorder;
  bool sessionRead = false;
};

TEST_F(LinuxSystemEventsTest, TakesDelayInhibitorsForSleepAndShutdown) {
  start();
  auto held = inhibitors();
  held.sort();
  EXPECT_EQ(held, (QStringList{QStringLiteral("shutdown/delay"), QStringLiteral("sleep/delay")}));
}

TEST_F(LinuxSystemEventsTest, SleepWaitsForEveryObserverThenReleasesAndRetakesTheInhibitor) {
  start();
  recorder->holdSleep = true;
  emitManagerSignal(QStringLiteral("PrepareForSleep"), true);
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("willSleep")}));
  // An observer still saves: the sleep stays held.
  EXPECT_TRUE(inhibitors().contains(QStringLiteral("sleep/delay")));
  auto second = recorder->held.front();
  recorder->held.clear();
  EXPECT_TRUE(inhibitors().contains(QStringLiteral("sleep/delay")));
  second.done();
  EXPECT_TRUE(QTest::qWaitFor([] { return !inhibitors().contains(QStringLiteral("sleep/delay")); }, kWaitMs));
  EXPECT_FALSE(events->logind().holdsSleepInhibitor());

  emitManagerSignal(QStringLiteral("PrepareForSleep"), false);
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("willSleep"), QStringLiteral("didWake")}));
  EXPECT_TRUE(QTest::qWaitFor([] { return inhibitors().contains(QStringLiteral("sleep/delay")); }, kWaitMs));
}

TEST_F(LinuxSystemEventsTest, SleepGoesOnWhenAnObserverNeverLetsGo) {
  start();
  recorder->holdSleep = true;
  emitManagerSignal(QStringLiteral("PrepareForSleep"), true);
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("willSleep")}));
  EXPECT_TRUE(QTest::qWaitFor([] { return !inhibitors().contains(QStringLiteral("sleep/delay")); }, kWaitMs));
  // A deferral let go after the wake must not drop the new inhibitor.
  emitManagerSignal(QStringLiteral("PrepareForSleep"), false);
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("willSleep"), QStringLiteral("didWake")}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events->logind().holdsSleepInhibitor(); }, kWaitMs));
  recorder->held.clear();
  EXPECT_TRUE(events->logind().holdsSleepInhibitor());
}

TEST_F(LinuxSystemEventsTest, ShutdownEndsTheSessionAndLetsTheShutdownGoOn) {
  start();
  emitManagerSignal(QStringLiteral("PrepareForShutdown"), true);
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("sessionEnding")}));
  EXPECT_TRUE(
      QTest::qWaitFor([] { return !inhibitors().contains(QStringLiteral("shutdown/delay")); }, kWaitMs));
}

TEST_F(LinuxSystemEventsTest, LockAndUnlockFollowTheSessionsSignalsAndHint) {
  start();
  EXPECT_TRUE(events->sessionIsAvailable());
  logind(kSessionPath, QStringLiteral("org.freedesktop.login1.Session.Lock"));
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("unavailable"), QStringLiteral("locked")}));
  EXPECT_FALSE(events->sessionIsAvailable());
  // The locker then sets the hint: the same lock, not a second one.
  logind(kSessionPath, QStringLiteral("org.freedesktop.login1.Session.SetLockedHint"),
         {QStringLiteral("true")});
  logind(kSessionPath, QStringLiteral("org.freedesktop.login1.Session.SetLockedHint"),
         {QStringLiteral("false")});
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("unavailable"), QStringLiteral("locked"),
                                 QStringLiteral("available"), QStringLiteral("unlocked")}));
  EXPECT_TRUE(events->sessionIsAvailable());
}

TEST_F(LinuxSystemEventsTest, ALockWhileTheFirstStateIsOnItsWayStaysLocked) {
  // A session of its own, whose state, when asked for, comes after a Lock signal and without the
  // hint, which a locker sets only after locking.
  const QString path = QStringLiteral("/org/freedesktop/login1/session/c2");
  logind(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.DBus.Mock.AddSession"),
         {QStringLiteral("c2"), QStringLiteral("seat0"), QString::number(::getuid()),
          QStringLiteral("tester"), QStringLiteral("true")});
  logind(path, QStringLiteral("org.freedesktop.DBus.Mock.AddMethod"),
         {QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), QStringLiteral("s"),
          QStringLiteral("a{sv}"),
          QStringLiteral("self.EmitSignal('org.freedesktop.login1.Session', 'Lock', '', []); "
                         "ret = self.props[args[0]]")});
  logind(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.tallyvane.Test.SetPidSession"),
         {path});
  events = std::make_unique<LinuxSystemEvents>();
  recorder = std::make_unique<Recorder>(*events);
  QObject::connect(&events->logind(), &LogindEvents::sessionFound, [this] { sessionRead = true; });
  events->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sessionRead; }, kWaitMs));
  ASSERT_EQ(events->logind().sessionPath(), path);
  EXPECT_TRUE(recorder->waitFor({QStringLiteral("unavailable"), QStringLiteral("locked")}));
  EXPECT_FALSE(events->sessionIsAvailable());
}

TEST_F(LinuxSystemEventsTest, SwitchingSessionsResignsAndActivates) {
  start();
  const QString update = QStringLiteral("org.freedesktop.DBus.Mock.UpdateProperties");
  const QString session = QStringLiteral("org.freedesktop.login1.Session");
  logind(kSessionPath, update, {session, QStringLiteral("{'Active': <false>}")});
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("unavailable"), QStringLiteral("resignActive")}));
  EXPECT_FALSE(events->sessionIsAvailable());
  logind(kSessionPath, update, {session, QStringLiteral("{'Active': <true>}")});
  ASSERT_TRUE(recorder->waitFor({QStringLiteral("unavailable"), QStringLiteral("resignActive"),
                                 QStringLiteral("available"), QStringLiteral("becomeActive")}));
  EXPECT_TRUE(events->sessionIsAvailable());
}

TEST_F(LinuxSystemEventsTest, FollowsTheUsersDisplaySessionWhenTheProcessHasNone) {
  const QString manager = QStringLiteral("/org/freedesktop/login1");
  // logind refuses a process outside any session.
  logind(manager, QStringLiteral("org.freedesktop.DBus.Mock.AddMethod"),
         {QStringLiteral("org.tallyvane.Test"), QStringLiteral("ClearPidSession"), QString(), QString(),
          QStringLiteral("del self.pid_session")});
  logind(manager, QStringLiteral("org.tallyvane.Test.ClearPidSession"));
  logind(QStringLiteral("/org/freedesktop/login1/user/") + QString::number(::getuid()),
         QStringLiteral("org.freedesktop.DBus.Properties.Set"),
         {QStringLiteral("org.freedesktop.login1.User"), QStringLiteral("Display"),
          QStringLiteral("<('c1', objectpath '%1')>").arg(kSessionPath)});
  start();
  logind(kSessionPath, QStringLiteral("org.freedesktop.login1.Session.Lock"));
  EXPECT_TRUE(recorder->waitFor({QStringLiteral("unavailable"), QStringLiteral("locked")}));
}

TEST_F(LinuxSystemEventsTest, ReportsTheScreensaverStartingAndStopping) {
  start();
  const QStringList saver{QStringLiteral("call"), QStringLiteral("--session"),
                          QStringLiteral("-d"),   QStringLiteral("org.freedesktop.ScreenSaver"),
                          QStringLiteral("-o"),   QStringLiteral("/org/freedesktop/ScreenSaver"),
                          QStringLiteral("-m"),   QStringLiteral("org.freedesktop.ScreenSaver.SetActive")};
  gdbus(saver + QStringList{QStringLiteral("true")});
  gdbus(saver + QStringList{QStringLiteral("false")});
  EXPECT_TRUE(recorder->waitFor({QStringLiteral("screensaverStart"), QStringLiteral("screensaverStop")}));
}

TEST_F(LinuxSystemEventsTest, ReportsTimeZoneChangesOnce) {
  start();
  const QStringList timedate{QStringLiteral("call"), QStringLiteral("--system"),
                             QStringLiteral("-d"),   QStringLiteral("org.freedesktop.timedate1"),
                             QStringLiteral("-o"),   QStringLiteral("/org/freedesktop/timedate1"),
                             QStringLiteral("-m"),   QStringLiteral("org.freedesktop.timedate1.SetTimezone")};
  gdbus(timedate + QStringList{QStringLiteral("Asia/Tokyo"), QStringLiteral("false")});
  gdbus(timedate + QStringList{QStringLiteral("Asia/Tokyo"), QStringLiteral("false")});
  gdbus(timedate + QStringList{QStringLiteral("America/New_York"), QStringLiteral("false")});
  EXPECT_TRUE(recorder->waitFor({QStringLiteral("timeZone"), QStringLiteral("timeZone")}));
}

// Without any service (no buses, no display) the events start, report nothing and leave the
// session available; termination signals still end the session.
class SystemEventsWithoutServicesTest : public ::testing::TestWithParam<int> {};

TEST_P(SystemEventsWithoutServicesTest, TerminationSignalsEndTheSession) {
  LinuxSystemEvents events;
  Recorder recorder(events);
  events.start();
  EXPECT_TRUE(events.sessionIsAvailable());
  ASSERT_EQ(::raise(GetParam()), 0);
  EXPECT_TRUE(recorder.waitFor({QStringLiteral("sessionEnding")}));
  EXPECT_TRUE(events.sessionIsAvailable());
  EXPECT_FALSE(events.logind().holdsSleepInhibitor());
}

INSTANTIATE_TEST_SUITE_P(Signals, SystemEventsWithoutServicesTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

struct MidnightCase {
  const char* zone;
  QDate date;
  QTime time;
  qint64 expectedMs;
};

class NextMidnightTest : public ::testing::TestWithParam<MidnightCase> {};

TEST_P(NextMidnightTest, CountsRealTimeToTheFirstMomentOfTheNextDay) {
  const auto& c = GetParam();
  const QDateTime now(c.date, c.time, QTimeZone(c.zone));
  ASSERT_TRUE(now.isValid());
  EXPECT_EQ(TimeChangeEvents::msecsToNextMidnight(now), c.expectedMs);
}

constexpr qint64 kHour = 3600 * 1000;

INSTANTIATE_TEST_SUITE_P(
    Zones, NextMidnightTest,
    ::testing::Values(MidnightCase{"Europe/Berlin", QDate(2024, 3, 5), QTime(23, 59, 59), 1000},
                      MidnightCase{"Europe/Berlin", QDate(2024, 3, 5), QTime(0, 0), 24 * kHour},
                      // The autumn day has 25 hours, the spring day 23.
                      MidnightCase{"Europe/Berlin", QDate(2024, 10, 27), QTime(0, 0), 25 * kHour},
                      MidnightCase{"Europe/Berlin", QDate(2024, 3, 31), QTime(0, 0), 23 * kHour},
                      // Midnight falls into the gap: the day begins at 01:00, one real hour after 23:00.
                      MidnightCase{"America/Santiago", QDate(2022, 9, 10), QTime(23, 0), 1 * kHour}));

}  // namespace
}  // namespace tallyvane
