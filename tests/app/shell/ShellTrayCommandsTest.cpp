#include "app/shell/ShellTrayCommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/autotrack/ActivityController.h"
#include "app/settings/SettingsSheet.h"
#include "app/shell/ApplicationComposition.h"
#include "app/shell/ShellTimerMenuSource.h"
#include "app/shell/TallyvaneActivityApp.h"
#include "app/system/StatusNotifierTray.h"
#include "app/system/TaskbarPresence.h"
#include "app/timers/SecondsClock.h"
#include "app/timers/TimerController.h"
#include "app/tray/ApplicationTray.h"
#include "support/FakeTransport.h"
#include "support/app/ActivityControllerAccess.h"
#include "support/app/FakeApplicationServices.h"

namespace tallyvane::testing {
namespace {

class NoTaskbar : public TaskbarPresence {
 public:
  void setListed(QWindow&, bool) override {}
};

// Keeps every picture sent, in order.
class FakeTray : public StatusNotifierTray {
 public:
  explicit FakeTray(std::vector<TrayPicture>& pictures) : pictures_(pictures) {}
  void setPicture(const TrayPicture& picture) override { pictures_.push_back(picture); }
  void setMenu(const MenuSpec&) override {}
  void setMenuSource(std::function<MenuSpec()>) override {}
  bool hostRegistered() const override { return true; }

 private:
  std::vector<TrayPicture>& pictures_;
};

const MenuRow* rowNamed(const std::vector<MenuRow>& rows, const std::string& text) {
  for (const MenuRow& row : rows) {
    if (row.text == text)
      return &row;
    if (const MenuRow* inside = rowNamed(row.children, text))
      return inside;
  }
  return nullptr;
}

// The tray over the shell's source and commands, on the real controllers and shell with the
// services faked: each row's closure is run as a click would run it, and its effect read from the
// controllers and the windows.
class ShellTrayCommandsTest : public ::testing::Test, protected FakeApplicationServices {
 protected:
  ShellTrayCommandsTest() {
    ApplicationServices made = services();
    made.taskbar = &taskbar;
    made.callbackScheme = "app.tallyvane.mac";
    made.exitLoop = [this] { ++exits; };
    app = std::make_unique<TallyvaneActivityApp>(made, [this, made](ActivityAppDelegate& delegate) {
      composition = std::make_unique<ApplicationComposition>(made, [&delegate] { delegate.requestQuit(); });
      return composition->controllers();
    });
    source = std::make_unique<ShellTimerMenuSource>(composition->timers(), composition->activity(),
                                                    app->updater());
    commands = std::make_unique<ShellTrayCommands>(*app, opener, composition->activity());
    tray = std::make_unique<ApplicationTray>(*source, *commands,
                                             [this] { return std::make_unique<FakeTray>(pictures); });
    app->setMenuBarExtra(tray.get());
    // The menu offers its rows once the start has read the (empty) keyring.
    EXPECT_TRUE(executor.runUntil([this] { return !composition->activity().restoring(); }));
  }

  ~ShellTrayCommandsTest() override {
    app->setMenuBarExtra(nullptr);
    tray.reset();
    commands.reset();
    source.reset();
    app.reset();
    composition.reset();
  }

  // Runs the row as a click does; fails the test when the menu lacks it.
  void click(const std::string& text) {
    const MenuSpec menu = tray->menu();
    const MenuRow* row = rowNamed(menu.rows, text);
    ASSERT_NE(row, nullptr) << text;
    ASSERT_TRUE(row->enabled && row->run) << text;
    row->run();
  }

  bool shown(const QString& id) const {
    const QWidget* window = app->router().window(id);
    return window && window->isVisible();
  }

  NoTaskbar taskbar;
  int exits = 0;
  std::vector<TrayPicture> pictures;
  std::unique_ptr<ApplicationComposition> composition;
  std::unique_ptr<TallyvaneActivityApp> app;
  std::unique_ptr<ShellTimerMenuSource> source;
  std::unique_ptr<ShellTrayCommands> commands;
  std::unique_ptr<ApplicationTray> tray;
};

TEST_F(ShellTrayCommandsTest, SignedOutRowsOpenSignInSettingsAndTheWebApplicationAndQuit) {
  // "Sign In…" opens the onboarding window, where the sign-in happens; nothing is opened in a
  // browser until the user asks there.
  click("Sign In\u2026");
  EXPECT_TRUE(shown(WindowRouter::onboardingId));
  EXPECT_TRUE(opener.opened.empty());
  app->router().destroyAll();

  // "Settings…" shows the activity window with the settings sheet over it, window-modal; the sheet's
  // "Sign In…" closes it and makes way for the onboarding window.
  click("Settings\u2026");
  EXPECT_TRUE(app->delegate().showingSettings());
  EXPECT_TRUE(shown(WindowRouter::activityId));
  QWidget* window = app->router().window(WindowRouter::activityId);
  auto* sheet = window->findChild<SettingsSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  QPushButton* signIn = nullptr;
  for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Sign In\u2026") && button->isVisibleTo(sheet))
      signIn = button;
  }
  ASSERT_NE(signIn, nullptr);
  signIn->click();
  EXPECT_FALSE(app->delegate().showingSettings());
  EXPECT_TRUE(shown(WindowRouter::onboardingId));
  EXPECT_FALSE(window->isVisible() && !window->isMinimized());
  app->router().destroyAll();

  click("Open Tallyvane on the Web");
  ASSERT_EQ(opener.opened.size(), 1U);
  EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("http://127.0.0.1:8123/app")));

  click("Quit Tallyvane");
  EXPECT_TRUE(executor.runUntil([this] { return exits == 1; }));
}

TEST_F(ShellTrayCommandsTest, SignedInRowsResumeSetupAndOpenTheirWindows) {
  ActivityController& activity = composition->activity();
  ActivityControllerAccess::showConnected(activity);

  // After "Not Now", "Set Up Auto Track…" takes the setup up again before the window opens, so it
  // opens on the screen step and not on "You're all set".
  activity.postponeAutoTrack();
  ASSERT_TRUE(activity.autoTrackPostponed());
  click("Set Up Auto Track\u2026");
  EXPECT_FALSE(activity.autoTrackPostponed());
  EXPECT_TRUE(shown(WindowRouter::onboardingId));
  app->router().destroyAll();

  click("Open Tallyvane");
  EXPECT_TRUE(shown(WindowRouter::activityId));
  app->router().destroyAll();

  click("Start New Timer\u2026");
  EXPECT_TRUE(shown(WindowRouter::startTimerId));
  app->router().destroyAll();
}

TEST_F(ShellTrayCommandsTest, TheLabelIsDrawnOnEachTickOfTheSecondsClockAndNeverBetween) {
  // A later read re-anchors the shown times at the virtual moment its answer lands, which on a
  // loaded machine is mid-loop and would draw a picture of its own: the first timer and summary
  // reads are answered, and every later one waits until the test ends.
  // Shared with the network thread, which may still be waiting when the test body ends.
  struct Hold {
    std::atomic<int> timerReads{0};
    std::atomic<int> summaryReads{0};
    std::atomic<bool> ended{false};
    void untilEnd() const {
      while (!ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  const auto hold = std::make_shared<Hold>();
  struct End {
    std::shared_ptr<Hold> hold;
    ~End() { hold->ended = true; }
  } const end{hold};
  transport->setHandler([hold](const HttpRequest& request) {
    if (request.url.ends_with("/api/internal/timer")) {
      if (hold->timerReads++ > 0)
        hold->untilEnd();
      return FakeTransport::response(
          200,
          R"({"timer": {"id": "11111111-0000-4000-8000-000000000001", "clientId": "AAAAAAAA-0000-4000-8000-000000000001",
                   "clientName": "Acme", "projectId": "0A1B2C3D-0000-4000-8000-0000000000AA",
                   "projectName": "Website", "color": "#3366FF", "billable": false, "note": null,
                   "startedAt": "2026-01-05T08:00:00.000Z", "elapsedSeconds": 10,
                   "workspaceId": "ws-1"}})");
    }
    if (request.url.find("/mobile/summary") != std::string::npos) {
      if (hold->summaryReads++ > 0)
        hold->untilEnd();
      return FakeTransport::response(200, R"({"trackedSeconds": 600, "earnings": []})");
    }
    if (request.url.find("/time-entries") != std::string::npos)
      return FakeTransport::response(200, R"({"entries": [], "nextCursor": null})");
    return FakeTransport::response(404, R"({"error": {"code": "RESOURCE_NOT_FOUND", "message": "no"}})");
  });
  TimerController& timers = composition->timers();
  timers.connectSession(TallyvaneSession{"sid=abc", "user-1"}, "ws-1");
  ASSERT_TRUE(executor.runUntil([&] { return timers.timer().has_value(); }));
  tray->setInserted(true);
  timers.setShowsSeconds(true);
  ASSERT_FALSE(pictures.empty());

  // The label keeps no timer of its own: between two ticks of the seconds clock (on virtual time)
  // nothing is drawn, and each tick draws the next second once.
  QSignalSpy ticks(&timers.seconds(), &SecondsClock::nowChanged);
  for (int tick = 1; tick <= 3; ++tick) {
    const std::vector<TrayPicture> before = pictures;
    while (ticks.count() < tick) {
      ASSERT_EQ(pictures.size(), before.size()) << "drawn between ticks " << tick - 1 << " and " << tick;
      executor.advance(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(pictures.size(), before.size() + 1) << "tick " << tick;
    EXPECT_NE(pictures.back().label, before.back().label) << "tick " << tick;
  }
}

}  // namespace
}  // namespace tallyvane::testing
