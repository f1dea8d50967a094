// The activation watch under Xvfb with jwm (tests/env/with-desktop), with real windows of two
// stand-in applications switched by xdotool.
#include "platform/x11/X11ActivationWatch.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <memory>
#include <vector>

namespace tallyvane {
namespace {

constexpr int kWaitMs = 30000;

// A child process with windows of one WM_CLASS; closes them when destroyed.
class TestApplication {
 public:
  TestApplication(const QString& windowClass, int windows) {
    process_.start(QStringLiteral(TALLYVANE_TEST_WINDOW), {windowClass, QString::number(windows)});
    while (static_cast<int>(windows_.size()) < windows && process_.waitForReadyRead(kWaitMs)) {
      while (process_.canReadLine())
        windows_.push_back(QString::fromLatin1(process_.readLine().trimmed()));
    }
  }
  ~TestApplication() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kWaitMs))
      process_.kill();
  }
  TestApplication(const TestApplication&) = delete;
  TestApplication& operator=(const TestApplication&) = delete;

  const std::vector<QString>& windows() const { return windows_; }
  qint64 pid() const { return process_.processId(); }

 private:
  QProcess process_;
  std::vector<QString> windows_;
};

// Brings a window to the front through the window manager and waits until it is there.
void activate(const QString& window) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  ASSERT_TRUE(xdotool.waitForFinished(kWaitMs));
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

TEST(X11ActivationWatchTest, ReportsAChangeOfApplicationNotOfWindow) {
  TestApplication alpha(QStringLiteral("TallyvaneAlpha"), 2);
  TestApplication beta(QStringLiteral("TallyvaneBeta"), 1);
  ASSERT_EQ(alpha.windows().size(), 2u);
  ASSERT_EQ(beta.windows().size(), 1u);

  X11ActivationWatch watch;
  QStringList reported;
  QObject::connect(&watch, &X11ActivationWatch::applicationActivated,
                   [&](const QString& identity) { reported << identity; });
  ASSERT_TRUE(watch.start());
  // Brings a window to the front and waits until the watch has seen it there.
  auto bringToFront = [&](const QString& window) {
    activate(window);
    const auto id = window.toUInt(nullptr, 0);
    return QTest::qWaitFor([&] { return watch.activeWindow() == id; }, kWaitMs);
  };
  ASSERT_TRUE(bringToFront(alpha.windows()[0]));
  reported.clear();

  // Another window of the same application: no report.
  ASSERT_TRUE(bringToFront(alpha.windows()[1]));
  EXPECT_TRUE(reported.isEmpty());
  ASSERT_TRUE(bringToFront(beta.windows()[0]));
  ASSERT_TRUE(bringToFront(alpha.windows()[0]));
  EXPECT_EQ(reported, (QStringList{QStringLiteral("TallyvaneBeta"), QStringLiteral("TallyvaneAlpha")}));
}

// Two applications whose windows name nothing are told apart by their processes, and a window's
// process is the one the X server names, not the _NET_WM_PID the window claims.
TEST(X11ActivationWatchTest, TellsApplicationsApartByTheProcessTheServerNames) {
  TestApplication alpha(QString(), 1);
  TestApplication beta(QString(), 1);
  ASSERT_EQ(alpha.windows().size(), 1u);
  ASSERT_EQ(beta.windows().size(), 1u);
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), beta.windows()[0], QStringLiteral("-f"), QStringLiteral("_NET_WM_PID"),
               QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_PID"),
               QString::number(alpha.pid())});
  ASSERT_TRUE(xprop.waitForFinished(kWaitMs));
  ASSERT_EQ(xprop.exitCode(), 0);

  activate(alpha.windows()[0]);
  X11ActivationWatch watch;
  QStringList reported;
  QObject::connect(&watch, &X11ActivationWatch::applicationActivated,
                   [&](const QString& identity) { reported << identity; });
  ASSERT_TRUE(watch.start());
  for (const QString& window : {beta.windows()[0], alpha.windows()[0]}) {
    activate(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.activeWindow() == window.toUInt(nullptr, 0); }, kWaitMs));
  }
  EXPECT_EQ(reported, (QStringList{QStringLiteral("pid:") + QString::number(beta.pid()),
                                   QStringLiteral("pid:") + QString::number(alpha.pid())}));
}

TEST(X11ActivationWatchTest, ReportsNothingWithoutADisplay) {
  const QByteArray display = qgetenv("DISPLAY");
  qunsetenv("DISPLAY");
  X11ActivationWatch watch;
  EXPECT_FALSE(watch.start());
  qputenv("DISPLAY", display);
}

struct IdentityCase {
  X11ActivationWatch::WindowFacts facts;
  const char* identity;
};

class ActivationIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(ActivationIdentityTest, TakesTheMostSpecificNameAWindowGives) {
  EXPECT_EQ(X11ActivationWatch::identityOf(GetParam().facts), QString::fromLatin1(GetParam().identity));
}

using Facts = X11ActivationWatch::WindowFacts;
using Names = ApplicationNames::WindowNames;

// The identities are those the capture reports as the application's identifier.
INSTANTIATE_TEST_SUITE_P(
    Names, ActivationIdentityTest,
    ::testing::Values(
        IdentityCase{
            Facts{Names{"org.example.App", "org.gnome.Nautilus", "org.kde.dolphin", "Nautilus", "nautilus"},
                  7},
            "org.example.App"},
        IdentityCase{Facts{Names{"", "org.gnome.Nautilus", "org.kde.dolphin.desktop", "Nautilus", ""}, 7},
                     "org.gnome.Nautilus"},
        IdentityCase{Facts{Names{"", "", "org.kde.dolphin.desktop", "dolphin", ""}, 7}, "org.kde.dolphin"},
        IdentityCase{Facts{Names{"", "", "", "firefox", "Navigator"}, 7}, "org.mozilla.firefox"},
        IdentityCase{Facts{Names{"", "", "", "Some App", "someapp"}, 7}, "someapp"},
        IdentityCase{Facts{Names{"", "", "", "", ""}, 7}, "pid:7"}, IdentityCase{Facts{}, ""}));

}  // namespace
}  // namespace tallyvane
