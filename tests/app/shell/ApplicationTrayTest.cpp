#include "app/shell/ApplicationTray.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/autotrack/ActivityController.h"
#include "app/settings/SettingsSheet.h"
#include "app/shell/ApplicationComposition.h"
#include "app/shell/TallyvaneActivityApp.h"
#include "app/system/StatusNotifierTray.h"
#include "app/system/TaskbarPresence.h"
#include "support/app/ActivityControllerAccess.h"
#include "support/app/FakeApplicationServices.h"

namespace tallyvane::testing {
namespace {

class NoTaskbar : public TaskbarPresence {
 public:
  void setListed(QWindow&, bool) override {}
};

class FakeTray : public StatusNotifierTray {
 public:
  void setPicture(const TrayPicture&) override {}
  void setMenu(const MenuSpec&) override {}
  void setMenuSource(std::function<MenuSpec()>) override {}
  bool hostRegistered() const override { return true; }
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

// The tray over the real controllers and shell, the services faked: each row's closure is run as
// a click would run it, and its effect read from the controllers and the windows.
class ApplicationTrayTest : public ::testing::Test, protected FakeApplicationServices {
 protected:
  ApplicationTrayTest() {
    ApplicationServices made = services();
    made.taskbar = &taskbar;
    made.callbackScheme = "app.tallyvane.mac";
    made.exitLoop = [this] { ++exits; };
    app = std::make_unique<TallyvaneActivityApp>(made, [this, made](ActivityAppDelegate& delegate) {
      composition = std::make_unique<ApplicationComposition>(made, [&delegate] { delegate.requestQuit(); });
      return composition->controllers();
    });
    tray = std::make_unique<ApplicationTray>(composition->timers(), composition->activity(), *app, opener,
                                             [] { return std::make_unique<FakeTray>(); });
    app->setMenuBarExtra(tray.get());
  }

  ~ApplicationTrayTest() override {
    app->setMenuBarExtra(nullptr);
    tray.reset();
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
  std::unique_ptr<ApplicationComposition> composition;
  std::unique_ptr<TallyvaneActivityApp> app;
  std::unique_ptr<ApplicationTray> tray;
};

TEST_F(ApplicationTrayTest, SignedOutRowsOpenSignInSettingsAndTheWebApplicationAndQuit) {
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

TEST_F(ApplicationTrayTest, SignedInRowsResumeSetupAndOpenTheirWindows) {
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

}  // namespace
}  // namespace tallyvane::testing
