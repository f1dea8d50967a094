#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "app/shell/DockPresence.h"
#include "platform/x11/X11TaskbarPresence.h"
#include "platform/xdg/XdgDesktopIntegration.h"
#include "platform/xdg/XdgPaths.h"

namespace tallyvane {
namespace {

constexpr int waitMs = 30000;

// The first instance of the stand-in program, reading what it prints.
class RunningInstance {
 public:
  RunningInstance() {
    process.setProgram(QStringLiteral(TALLYVANE_STANDIN));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
  }
  ~RunningInstance() {
    process.terminate();
    if (!process.waitForFinished(waitMs))
      process.kill();
    process.waitForFinished(waitMs);
  }
  // The next line it prints, or an empty text after the time limit.
  QString nextLine() {
    QDeadlineTimer deadline(waitMs);
    while (!process.canReadLine() && !deadline.hasExpired()) {
      process.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
  }
  QProcess process;
};

int run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(waitMs)) {
    process.kill();
    process.waitForFinished(waitMs);
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class ShellDesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    XdgDesktopIntegration("app.tallyvane.standin", TALLYVANE_STANDIN, "app.tallyvane.mac",
                          XdgPaths::dataHome(), XdgPaths::configHome())
        .install();
  }
};

TEST_F(ShellDesktopTest, TheBrowsersCallbackReachesTheRunningInstanceThroughASecondProcess) {
  RunningInstance running;
  ASSERT_EQ(running.nextLine(), QStringLiteral("ready"));

  const QString url = QStringLiteral("app.tallyvane.mac://callback?code=T1&state=q;w'e$HOME&x=%41");
  struct Opener {
    const char* name;
    QString program;
    QStringList arguments;
    const char* desktop;
  };
  const Opener openers[] = {
      {"xdg-open, generic", QStringLiteral("xdg-open"), {url}, nullptr},
      {"gio open", QStringLiteral("gio"), {QStringLiteral("open"), url}, "GNOME"},
      {"xdg-open under GNOME", QStringLiteral("xdg-open"), {url}, "GNOME"},
  };
  for (const auto& opener : openers) {
    auto environment = QProcessEnvironment::systemEnvironment();
    if (opener.desktop != nullptr)
      environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), opener.desktop);
    EXPECT_EQ(run(opener.program, opener.arguments, environment), 0) << opener.name;
    EXPECT_EQ(running.nextLine(), QStringLiteral("sign-in ") + url) << opener.name;
  }
}

TEST_F(ShellDesktopTest, TheLaunchersActionsAndASecondStartReachTheRunningInstance) {
  RunningInstance running;
  ASSERT_EQ(running.nextLine(), QStringLiteral("ready"));
  const auto environment = QProcessEnvironment::systemEnvironment();
  const std::pair<QStringList, QString> cases[] = {
      {{QStringLiteral("--stop-timer")}, QStringLiteral("stop-timer")},
      {{QStringLiteral("--start-new")}, QStringLiteral("start-new")},
      {{}, QStringLiteral("reopen")},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(run(QStringLiteral(TALLYVANE_STANDIN), arguments, environment), 0);
    EXPECT_EQ(running.nextLine(), expected);
  }
}

TEST_F(ShellDesktopTest, AColdStartWithACallbackQueuesIt) {
  QProcess first;
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  first.start(QStringLiteral(TALLYVANE_STANDIN), {QStringLiteral("APP.tallyvane.mac://callback?code=C")});
  ASSERT_TRUE(first.waitForReadyRead(waitMs));
  QDeadlineTimer deadline(waitMs);
  QString output;
  while (!output.contains(QStringLiteral("ready")) && !deadline.hasExpired()) {
    first.waitForReadyRead(1000);
    output += QString::fromUtf8(first.readAll());
  }
  EXPECT_EQ(output, QStringLiteral("sign-in APP.tallyvane.mac://callback?code=C\nready\n"));
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(waitMs));
  EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ShellDesktopTest, AnInstanceStartedAfterACrashTakesOver) {
  {
    RunningInstance crashed;
    ASSERT_EQ(crashed.nextLine(), QStringLiteral("ready"));
    crashed.process.kill();  // no chance to remove its socket
    ASSERT_TRUE(crashed.process.waitForFinished(waitMs));
  }
  RunningInstance running;
  ASSERT_EQ(running.nextLine(), QStringLiteral("ready"));
  EXPECT_EQ(run(QStringLiteral(TALLYVANE_STANDIN), {QStringLiteral("--start-new")},
                QProcessEnvironment::systemEnvironment()),
            0);
  EXPECT_EQ(running.nextLine(), QStringLiteral("start-new"));
}

// _NET_WM_STATE of a window as the X server holds it.
QString windowState(const QWindow& window) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_STATE")});
  xprop.waitForFinished(waitMs);
  return QString::fromUtf8(xprop.readAllStandardOutput());
}

bool eventuallyListed(const QWindow& window, bool listed) {
  QDeadlineTimer deadline(waitMs);
  for (;;) {
    const auto state = windowState(window);
    const bool skips = state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
                       state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
    const bool neither =
        !state.contains(QStringLiteral("SKIP_TASKBAR")) && !state.contains(QStringLiteral("SKIP_PAGER"));
    if (listed ? neither : skips)
      return true;
    if (deadline.hasExpired()) {
      ADD_FAILURE() << state.toStdString();
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(50);
  }
}

TEST_F(ShellDesktopTest, TheActivityWindowLeavesAndReentersTheTaskbar) {
  X11TaskbarPresence taskbar;
  bool showsInDock = false;
  DockPresence::Preferences preferences{[&](const QString& key) -> std::optional<bool> {
                                          if (key == DockPresence::showInDockKey)
                                            return showsInDock;
                                          return std::nullopt;
                                        },
                                        [](const QString&, bool) {}};
  DockPresence dock(preferences, taskbar, [] { return true; });
  QWindow window;
  window.resize(320, 200);
  window.show();
  dock.setWindow(&window);
  QSignalSpy updates(&dock, &DockPresence::updated);
  dock.scheduleUpdate();
  ASSERT_TRUE(updates.wait(waitMs));
  EXPECT_TRUE(eventuallyListed(window, false));

  dock.setShowsInDock(true);
  ASSERT_TRUE(updates.wait(waitMs));
  EXPECT_TRUE(eventuallyListed(window, true));
}

TEST_F(ShellDesktopTest, AWindowNotMappedYetCarriesItsStateIntoTheMapping) {
  X11TaskbarPresence taskbar;
  QWindow window;
  window.resize(320, 200);
  window.create();
  taskbar.setListed(window, false);
  window.show();
  EXPECT_TRUE(eventuallyListed(window, false));
}

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
