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
  EXPECT_EQ(reported,
            (QStringList{QStringLiteral("class:TallyvaneBeta"), QStringLiteral("class:TallyvaneAlpha")}));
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

INSTANTIATE_TEST_SUITE_P(
    Names, ActivationIdentityTest,
    ::testing::Values(
        IdentityCase{Facts{QStringLiteral("org.gnome.Nautilus"), QStringLiteral("org.kde.dolphin"),
                           QStringLiteral("org.example.App"), QStringLiteral("Nautilus"), 7},
                     "app:org.gnome.Nautilus"},
        IdentityCase{Facts{{}, QStringLiteral("org.kde.dolphin"), {}, QStringLiteral("dolphin"), 7},
                     "app:org.kde.dolphin"},
        IdentityCase{Facts{{}, {}, QStringLiteral("org.example.App"), QStringLiteral("App"), 7},
                     "app:org.example.App"},
        IdentityCase{Facts{{}, {}, {}, QStringLiteral("firefox"), 7}, "class:firefox"},
        IdentityCase{Facts{{}, {}, {}, {}, 7}, "pid:7"}, IdentityCase{Facts{}, ""}));

}  // namespace
}  // namespace tallyvane
