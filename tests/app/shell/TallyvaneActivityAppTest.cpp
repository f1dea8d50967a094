#include "app/shell/TallyvaneActivityApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/activity/CompanionSource.h"
#include "app/onboarding/OnboardingView.h"
#include "app/shell/ApplicationComposition.h"
#include "app/shell/SignInAnswerQueue.h"
#include "app/tray/MenuBarExtra.h"
#include "support/app/FakeOnboardingModel.h"
#include "support/app/FakeSystemEvents.h"
#include "support/app/InMemoryPreferences.h"

namespace tallyvane {
namespace {

constexpr const char* scheme = "app.tallyvane.mac";
const std::string callback = "app.tallyvane.mac://callback?code=A&state=S";

class NoTaskbar : public TaskbarPresence {
 public:
  void setListed(QWindow&, bool) override {}
};

class RecordingSink : public SignInSink {
 public:
  void completeSignIn(const std::string& url, std::function<void()> done) override {
    urls.push_back(url);
    done();
  }
  std::vector<std::string> urls;
};

class RecordingExtra : public MenuBarExtra {
 public:
  void setInserted(bool value) override { inserted.push_back(value); }
  bool hostAvailable() const override { return host; }
  std::vector<bool> inserted;
  bool host = true;  // a panel shows the item
};

// One application with a controller made of fakes; `shutdown` holds the quit's `done` until the
// test finishes it.
class AppFixture : public ::testing::Test {
 protected:
  std::unique_ptr<TallyvaneActivityApp> make(FakeOnboardingModel::Values values = {},
                                             TallyvaneActivityApp::ControllerFactory factory = {}) {
    model.values = values;
    if (!factory) {
      factory = [this](ActivityAppDelegate&) {
        ApplicationControllers controllers = withOnboarding();
        controllers.signIn = &sink;
        controllers.shutdown = [this](std::function<void()> done) { finishShutdown = std::move(done); };
        return controllers;
      };
    }
    ApplicationServices services;
    services.preferences = &preferences;
    services.taskbar = &taskbar;
    services.systemEvents = &systemEvents;
    services.callbackScheme = scheme;
    services.exitLoop = [this] { ++exits; };
    return std::make_unique<TallyvaneActivityApp>(std::move(services), factory);
  }

  // Controllers over the fake model, whose onboarding window is registered as the composition
  // registers it.
  ApplicationControllers withOnboarding() {
    ApplicationControllers controllers;
    controllers.onboarding = &model;
    controllers.registerWindows = [this](WindowRouter& router, const ShellWindows& shell) {
      ApplicationComposition::registerOnboardingWindow(router, model, *shell.onboarding,
                                                       "https://tallyvane.app", {});
    };
    return controllers;
  }

  // The first start's request as main() gives it: run on the event loop's first turn.
  static void launch(TallyvaneActivityApp& app, const InstanceMessage& request) {
    app.launch(request);
    QCoreApplication::sendPostedEvents(&app);
  }

  testing::InMemoryPreferences preferences;
  NoTaskbar taskbar;
  FakeSystemEvents systemEvents;
  FakeOnboardingModel model;
  RecordingSink sink;
  std::function<void()> finishShutdown;
  int exits = 0;
};

TEST_F(AppFixture, TheDelegateTakesUrlsBeforeTheControllerExistsAndWindowsComeLast) {
  std::vector<std::string> seen;
  auto app = make({}, [&](ActivityAppDelegate& delegate) {
    // The URL intake is ready before the controller: a callback waits for it.
    delegate.receiveUrl(callback);
    seen.push_back("pending " + std::to_string(delegate.pendingSignInAnswers()));
    seen.push_back(sink.urls.empty() ? "not delivered" : "delivered");
    ApplicationControllers controllers = withOnboarding();
    controllers.signIn = &sink;
    return controllers;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"pending 1", "not delivered"}));
  EXPECT_EQ(sink.urls, std::vector<std::string>{callback});
  EXPECT_TRUE(app->router().hasFactory(WindowRouter::onboardingId));
  EXPECT_FALSE(app->router().hasVisibleWindows());
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(AppFixture, ALaunchOpensOnboardingUnlessSignedInWithSetupComplete) {
  struct Case {
    bool connected;
    bool setupComplete;
    bool opensOnboarding;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{true, true, false}}) {
    FakeOnboardingModel::Values values;
    values.connected = c.connected;
    values.setupComplete = c.setupComplete;
    auto app = make(values);
    launch(*app, {});
    QWidget* window = app->router().window(WindowRouter::onboardingId);
    EXPECT_EQ(window != nullptr && window->isVisible(), c.opensOnboarding) << c.connected << c.setupComplete;
    if (window) {
      EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Tallyvane"));
    }
  }
}

// The first window waits for the loop's first turn, behind the tray item; a second start's request
// that comes sooner is answered after the launch's own window, not in its place.
TEST_F(AppFixture, TheLaunchWindowComesOnTheFirstTurnAndAnEarlierSecondStartAfterIt) {
  auto app = make();
  int created = 0;
  QObject::connect(&app->router(), &WindowRouter::windowCreated, [&] { ++created; });
  app->launch({});
  EXPECT_EQ(created, 0) << "no window is built before the loop turns";
  app->receive({InstanceMessage::Kind::reopen, {}});
  QWidget* onboarding = app->router().window(WindowRouter::onboardingId);
  ASSERT_NE(onboarding, nullptr);
  EXPECT_TRUE(onboarding->isVisible());
  EXPECT_TRUE(model.calls.empty()) << "the reopen found the launch's window shown";
  QCoreApplication::sendPostedEvents(app.get());
  EXPECT_EQ(created, 1) << "the launch ran once";
}

TEST_F(AppFixture, AnIncomingUrlOnlyReachesTheControllerAndNeverOpensAWindow) {
  FakeOnboardingModel::Values values;
  values.connected = true;
  values.setupComplete = true;
  auto app = make(values);
  int created = 0;
  QObject::connect(&app->router(), &WindowRouter::windowCreated, [&] { ++created; });
  app->launch({InstanceMessage::Kind::url, callback});
  app->receive({InstanceMessage::Kind::url, "https://tallyvane.app/callback?code=B"});
  app->receive({InstanceMessage::Kind::url, "APP.TALLYVANE.MAC://callback?code=C"});
  EXPECT_EQ(sink.urls, (std::vector<std::string>{callback, "APP.TALLYVANE.MAC://callback?code=C"}));
  EXPECT_EQ(created, 0);
  EXPECT_FALSE(app->router().hasVisibleWindows());

  // Also while the onboarding window is hidden behind other work: it is not raised.
  model.values.connected = false;
  app->receive({InstanceMessage::Kind::reopen, {}});
  QWidget* onboarding = app->router().window(WindowRouter::onboardingId);
  ASSERT_NE(onboarding, nullptr);
  onboarding->hide();
  app->receive({InstanceMessage::Kind::url, callback});
  EXPECT_FALSE(onboarding->isVisible());
}

TEST_F(AppFixture, ReopeningWithoutAWindowResumesSetupAndOpensOnboardingOnlyOnce) {
  auto app = make();
  app->receive({InstanceMessage::Kind::reopen, {}});
  QWidget* onboarding = app->router().window(WindowRouter::onboardingId);
  ASSERT_NE(onboarding, nullptr);
  EXPECT_TRUE(onboarding->isVisible());
  EXPECT_EQ(model.calls, std::vector<std::string>{"resumeAutoTrackSetup"});

  app->receive({InstanceMessage::Kind::reopen, {}});  // a window is shown: nothing more
  EXPECT_EQ(model.calls.size(), 1u);
  EXPECT_EQ(app->router().window(WindowRouter::onboardingId), onboarding);
}

// A second start while a window lies under another application's brings it forward with the focus.
TEST_F(AppFixture, ReopeningRaisesAndActivatesAShownWindowUnderAnother) {
  auto app = make();
  QWidget* onboarding = app->router().open(WindowRouter::onboardingId);
  ASSERT_NE(onboarding, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(onboarding));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  app->receive({InstanceMessage::Kind::reopen, {}});
  EXPECT_TRUE(QTest::qWaitForWindowActive(onboarding));
  EXPECT_EQ(QApplication::activeWindow(), onboarding);
  EXPECT_TRUE(model.calls.empty()) << "a shown window only comes forward";
}

// Signed in and set up, a start shows no window while a tray shows the item; without a tray a
// window stays on the taskbar, says so, and comes back on a second start.
TEST_F(AppFixture, WithoutATrayTheApplicationStaysInAWindowOnTheTaskbar) {
  FakeOnboardingModel::Values values;
  values.connected = true;
  values.setupComplete = true;
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host);
    auto app = make(values);
    RecordingExtra extra;
    extra.host = host;
    app->setMenuBarExtra(&extra);
    launch(*app, {InstanceMessage::Kind::reopen, {}});
    EXPECT_FALSE(app->router().hasVisibleWindows()) << "a tray host may still answer";
    if (host) {
      QTest::qWait(static_cast<int>(TallyvaneActivityApp::trayWait.count()) + 500);
      EXPECT_FALSE(app->router().hasVisibleWindows());
      continue;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->router().hasVisibleWindows(); }, 20000));
    auto* view = dynamic_cast<OnboardingView*>(app->router().window(WindowRouter::onboardingId));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->page().subheading.rfind("Your desktop shows no tray", 0), 0U) << view->page().subheading;

    // "Done" and the window's close button put it on the taskbar; a second start brings it back.
    view->perform(OnboardingAction::done);
    EXPECT_TRUE(view->isMinimized());
    view->showNormal();
    EXPECT_FALSE(view->close());
    EXPECT_TRUE(view->isMinimized());
    app->receive({InstanceMessage::Kind::reopen, {}});
    EXPECT_FALSE(view->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(view));

    // A panel shows the item after all: the step names it, and "Done" closes the window.
    extra.host = true;
    app->trayShownChanged();
    EXPECT_EQ(view->page().subheading.rfind("Tallyvane lives in your panel", 0), 0U)
        << view->page().subheading;
    const QPointer<QWidget> shown = view;
    view->perform(OnboardingAction::done);
    EXPECT_TRUE(!shown || !shown->isVisible());

    // Without a tray again, a quit still closes the window it opens on its way out.
    extra.host = false;
    app->trayShownChanged();
    app->router().open(WindowRouter::onboardingId);
    app->delegate().requestQuit();
    EXPECT_TRUE(app->router().window(WindowRouter::onboardingId)->close());
    app->setMenuBarExtra(nullptr);
  }
}

// "View Your Day" without a tray: the onboarding window goes to the taskbar and the activity window
// comes up with the focus, the onboarding window staying where it went.
TEST_F(AppFixture, ViewYourDayWithoutATrayLeavesTheActivityWindowInFront) {
  FakeOnboardingModel::Values values;
  values.connected = true;
  values.setupComplete = true;
  QWidget* activity = nullptr;
  auto app = make(values, [this, &activity](ActivityAppDelegate&) {
    ApplicationControllers controllers = withOnboarding();
    const auto onboarding = controllers.registerWindows;
    controllers.registerWindows = [onboarding, &activity](WindowRouter& router, const ShellWindows& shell) {
      onboarding(router, shell);
      router.registerFactory(WindowRouter::activityId, [&activity] {
        activity = new QWidget;
        activity->setWindowTitle(TallyvaneActivityApp::activityTitle);
        return activity;
      });
    };
    return controllers;
  });
  RecordingExtra extra;
  extra.host = false;
  app->setMenuBarExtra(&extra);
  auto* view = dynamic_cast<OnboardingView*>(app->router().open(WindowRouter::onboardingId));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));

  view->perform(OnboardingAction::viewYourDay);
  ASSERT_NE(activity, nullptr);
  EXPECT_TRUE(activity->isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(activity));
  EXPECT_TRUE(view->isMinimized());
  app->setMenuBarExtra(nullptr);
}

// What the activity window shows of the controllers, as far as the shell's window rules read it.
class FakeCompanion final : public CompanionSource {
 public:
  bool isConnected = true;
  bool isSetUp = true;
  bool isReady = false;

  void set(bool connected, bool ready) {
    isConnected = connected;
    isReady = ready;
    Q_EMIT changed();
  }

  bool connected() const override { return isConnected; }
  bool setupComplete() const override { return isSetUp; }
  bool ready() const override { return isReady; }
  bool screenPermission() const override { return false; }
  std::optional<std::string> error() const override { return std::nullopt; }
  std::optional<WorkspaceSwitchNotice> switchNotice() const override { return std::nullopt; }
  std::int64_t switchCount() const override { return 0; }
  WorkspaceChoices choices() const override { return {}; }
  std::optional<TimerElsewhereBannerModel> timerElsewhere() const override { return std::nullopt; }
  void clearSwitchNotice() override {}
  void goToWorkspace(const std::string&) override {}
  void stopTimer() override {}
  void requestScreenAccess() override {}
  void resumeAutoTrackSetup() override {}
};

// Signed in with setup complete, the controller not yet ready: the activity window (a plain
// window here) is made by the shell's own rules, and the actions the shell hands it are kept.
class ActivityWindowFixture : public AppFixture {
 protected:
  std::unique_ptr<TallyvaneActivityApp> makeSignedIn() {
    FakeOnboardingModel::Values values;
    values.connected = true;
    values.setupComplete = true;
    return make(values, [this](ActivityAppDelegate&) {
      ApplicationControllers controllers = withOnboarding();
      controllers.companion = &companion;
      const auto onboarding = controllers.registerWindows;
      controllers.registerWindows = [this, onboarding](WindowRouter& router, const ShellWindows& shell) {
        onboarding(router, shell);
        actions = shell.activity;
        router.registerFactory(WindowRouter::activityId, [] {
          auto* window = new QWidget;
          window->setWindowTitle(TallyvaneActivityApp::activityTitle);
          return window;
        });
      };
      return controllers;
    });
  }

  static QWidget* activity(TallyvaneActivityApp& app) {
    return app.router().window(WindowRouter::activityId);
  }
  static bool onScreen(const QWidget* window) {
    return window && window->isVisible() && !window->isMinimized();
  }

  FakeCompanion companion;
  CompanionView::Actions actions;
};

// With a tray, a launch waiting for the controller shows the activity window until it is ready,
// then hides it, unless the user brought it forward meanwhile (the tray's "Open Tallyvane" or
// "Settings…"); losing the connection puts the onboarding window in its place.
TEST_F(ActivityWindowFixture, TheLaunchWindowHidesWhenReadyUnlessBroughtForwardAndGivesWayAtSignOut) {
  const struct {
    const char* name;
    std::function<void(TallyvaneActivityApp&)> bringForward;
  } cases[] = {
      {"left alone", {}},
      {"opened from the tray", [](TallyvaneActivityApp& app) { app.delegate().showActivity(false); }},
      {"settings", [](TallyvaneActivityApp& app) { app.commands().settings().trigger(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    companion.isConnected = true;
    companion.isReady = false;
    auto app = makeSignedIn();
    RecordingExtra extra;
    app->setMenuBarExtra(&extra);
    launch(*app, {});
    ASSERT_TRUE(onScreen(activity(*app))) << "the window waits on screen for the controller";
    EXPECT_TRUE(app->delegate().dock().holdsForLaunch()) << "held off the taskbar meanwhile";
    if (c.bringForward) {
      c.bringForward(*app);
      EXPECT_FALSE(app->delegate().dock().holdsForLaunch());
    }

    companion.set(true, true);
    EXPECT_EQ(onScreen(activity(*app)), static_cast<bool>(c.bringForward));
    EXPECT_FALSE(app->delegate().dock().holdsForLaunch());
    EXPECT_EQ(app->router().window(WindowRouter::onboardingId), nullptr);

    app->delegate().showActivity(false);
    companion.set(false, false);
    EXPECT_FALSE(activity(*app)->isVisible()) << "hidden at sign-out";
    EXPECT_TRUE(onScreen(app->router().window(WindowRouter::onboardingId)));
    app->setMenuBarExtra(nullptr);
  }
}

// Without a tray, a window the user closed to the taskbar soon after the start is the way back the
// user chose: the check for an unreachable start brings no other window up over it.
TEST_F(AppFixture, WithoutATrayAWindowClosedToTheTaskbarAtOnceStaysThere) {
  auto app = make();
  RecordingExtra extra;
  extra.host = false;
  app->setMenuBarExtra(&extra);
  launch(*app, {});
  QWidget* onboarding = app->router().window(WindowRouter::onboardingId);
  ASSERT_NE(onboarding, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(onboarding));
  EXPECT_FALSE(onboarding->close());
  EXPECT_TRUE(onboarding->isMinimized());
  QTest::qWait(static_cast<int>(TallyvaneActivityApp::trayWait.count()) + 500);
  EXPECT_FALSE(app->router().hasWindowOnScreen()) << "another window came up over the closed one";
  EXPECT_EQ(app->router().window(WindowRouter::activityId), nullptr);

  app->receive({InstanceMessage::Kind::reopen, {}});
  EXPECT_TRUE(QTest::qWaitFor([&] { return onboarding->isVisible() && !onboarding->isMinimized(); }, 20000));
  app->setMenuBarExtra(nullptr);
}

// Without any tray the activity window is the application's only face: it stays up once the
// controller is ready, and the window manager's close puts it on the taskbar, whence a second start
// brings it back.
TEST_F(ActivityWindowFixture, WithoutATrayTheActivityWindowStaysUpAndClosingMinimisesIt) {
  auto app = makeSignedIn();
  RecordingExtra extra;
  extra.host = false;
  app->setMenuBarExtra(&extra);
  launch(*app, {});
  QWidget* window = activity(*app);
  ASSERT_TRUE(onScreen(window));
  companion.set(true, true);
  EXPECT_TRUE(onScreen(window)) << "becoming ready hid the only window";
  EXPECT_FALSE(app->delegate().dock().holdsForLaunch());
  QTest::qWait(static_cast<int>(TallyvaneActivityApp::trayWait.count()) + 200);
  EXPECT_TRUE(onScreen(window));

  EXPECT_FALSE(window->close());
  EXPECT_EQ(activity(*app), window);
  EXPECT_TRUE(window->isMinimized());
  app->receive({InstanceMessage::Kind::reopen, {}});
  EXPECT_TRUE(onScreen(window));

  // With a tray the close hides the window, and a quit's close goes through without one.
  extra.host = true;
  app->trayShownChanged();
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  extra.host = false;
  app->trayShownChanged();
  app->delegate().showActivity(false);
  app->delegate().requestQuit();
  EXPECT_TRUE(window->close());
  app->setMenuBarExtra(nullptr);
}

// A panel may answer a moment after the controller became ready: a tray that shows within the tray
// wait still hides the launch window; one that shows only after it leaves the window up.
TEST_F(ActivityWindowFixture, ATrayThatShowsSoonAfterReadinessStillHidesTheLaunchWindow) {
  for (const bool withinTheWait : {true, false}) {
    SCOPED_TRACE(withinTheWait);
    companion.isConnected = true;
    companion.isReady = false;
    auto app = makeSignedIn();
    RecordingExtra extra;
    extra.host = false;
    app->setMenuBarExtra(&extra);
    launch(*app, {});
    QWidget* window = activity(*app);
    ASSERT_TRUE(onScreen(window));
    companion.set(true, true);
    EXPECT_TRUE(onScreen(window)) << "no tray shows yet";
    if (!withinTheWait) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !app->delegate().windowFlags().hideWhenTrayShows; }, 20000));
    }
    extra.host = true;
    app->trayShownChanged();
    EXPECT_EQ(onScreen(window), !withinTheWait);
    app->setMenuBarExtra(nullptr);
  }
}

// A minimised window is not on screen (a desktop without a tray may have no taskbar either): once
// the tray goes, the activity window comes forward after the tray wait.
TEST_F(ActivityWindowFixture, WhenTheTrayGoesAMinimisedActivityWindowComesForward) {
  companion.isReady = true;
  auto app = makeSignedIn();
  RecordingExtra extra;
  app->setMenuBarExtra(&extra);
  launch(*app, {});
  app->delegate().showActivity(false);
  QWidget* window = activity(*app);
  ASSERT_TRUE(onScreen(window));
  window->showMinimized();
  extra.host = false;
  app->trayShownChanged();
  EXPECT_TRUE(window->isMinimized());
  EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(window); }, 20000));
  app->setMenuBarExtra(nullptr);
}

// Ready at once, the launch leaves the activity window unmade; without a tray it comes forward
// once the tray has had its time to show.
TEST_F(ActivityWindowFixture, WithoutATrayALaunchReadyAtOnceShowsTheActivityWindowSoon) {
  companion.isReady = true;
  auto app = makeSignedIn();
  RecordingExtra extra;
  extra.host = false;
  app->setMenuBarExtra(&extra);
  launch(*app, {});
  EXPECT_EQ(activity(*app), nullptr) << "a tray host may still answer";
  ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(activity(*app)); }, 20000));
  app->setMenuBarExtra(nullptr);
}

// The notice's button of a session whose screen cannot be read: the activity window steps back and
// the onboarding window explains, even though setup is complete.
TEST_F(ActivityWindowFixture, TheScreenAccessNoticeLeadsToTheOnboardingsScreenStep) {
  companion.isReady = false;
  auto app = makeSignedIn();
  RecordingExtra extra;
  app->setMenuBarExtra(&extra);
  launch(*app, {});
  ASSERT_TRUE(onScreen(activity(*app)));
  ASSERT_TRUE(actions.explainScreenAccess);
  actions.explainScreenAccess();
  EXPECT_FALSE(activity(*app)->isVisible());
  auto* view = dynamic_cast<OnboardingView*>(app->router().window(WindowRouter::onboardingId));
  ASSERT_TRUE(onScreen(view));
  ASSERT_TRUE(view->page().instructions);
  EXPECT_EQ(view->page().instructions->caption, "This session uses Wayland");
  app->setMenuBarExtra(nullptr);
}

// A launcher action runs only where the controller allows it; a refused one is a plain reopen.
TEST_F(AppFixture, ALauncherActionRunsOnlyWhenAllowedAndIsOtherwiseAReopen) {
  for (const bool allowed : {true, false}) {
    int stops = 0;
    std::vector<DockMenu::LauncherAction> asked;
    auto app = make({}, [&](ActivityAppDelegate&) {
      ApplicationControllers controllers = withOnboarding();
      controllers.stopTimer = [&] { ++stops; };
      controllers.allowsLauncherAction = [&](DockMenu::LauncherAction kind) {
        asked.push_back(kind);
        return allowed;
      };
      return controllers;
    });
    app->router().registerFactory(WindowRouter::startTimerId, [] { return new QWidget; });
    app->receive({InstanceMessage::Kind::stopTimer, {}});
    app->receive({InstanceMessage::Kind::startNew, {}});
    EXPECT_EQ(asked, (std::vector<DockMenu::LauncherAction>{DockMenu::LauncherAction::stopTimer,
                                                            DockMenu::LauncherAction::startNew}));
    EXPECT_EQ(stops, allowed ? 1 : 0);
    EXPECT_EQ(app->router().window(WindowRouter::startTimerId) != nullptr, allowed);
    // Refused: the reopen rule shows the onboarding window instead.
    EXPECT_EQ(app->router().window(WindowRouter::onboardingId) != nullptr, !allowed);
  }
}

TEST_F(AppFixture, EveryQuitWaitsForTheControllersShutdown) {
  struct Case {
    const char* name;
    std::function<void(TallyvaneActivityApp&)> quit;
  };
  const Case cases[] = {
      {"the quit command", [](TallyvaneActivityApp& app) { app.commands().quit().trigger(); }},
      {"the session ending", [this](TallyvaneActivityApp&) { systemEvents.endSession(); }},
  };
  for (const auto& c : cases) {
    exits = 0;
    finishShutdown = nullptr;
    auto app = make();
    launch(*app, {});
    c.quit(*app);
    ASSERT_TRUE(finishShutdown) << c.name;
    EXPECT_EQ(exits, 0) << c.name;
    app->commands().quit().trigger();  // asking again changes nothing
    EXPECT_EQ(exits, 0) << c.name;
    finishShutdown();
    EXPECT_EQ(exits, 1) << c.name;
  }
}

TEST_F(AppFixture, WithoutAShutdownAQuitEndsAtOnce) {
  auto app = make({}, [this](ActivityAppDelegate&) {
    ApplicationControllers controllers = withOnboarding();
    return controllers;
  });
  app->commands().quit().trigger();
  EXPECT_EQ(exits, 1);
}

TEST_F(AppFixture, TheCommandsHaveTheirShortcutsInEveryWindowAndUpdatesAreHidden) {
  auto app = make();
  auto& commands = app->commands();
  EXPECT_EQ(commands.settings().text(), QStringLiteral("Settings\u2026"));
  EXPECT_EQ(commands.settings().shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
  EXPECT_EQ(commands.quit().shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
  EXPECT_EQ(commands.settings().shortcutContext(), Qt::ApplicationShortcut);
  EXPECT_EQ(commands.quit().shortcutContext(), Qt::ApplicationShortcut);
  EXPECT_FALSE(commands.checkForUpdates().isVisible());

  launch(*app, {});
  QWidget* onboarding = app->router().window(WindowRouter::onboardingId);
  ASSERT_NE(onboarding, nullptr);
  EXPECT_TRUE(onboarding->actions().contains(&commands.settings()));
  EXPECT_TRUE(onboarding->actions().contains(&commands.quit()));
  EXPECT_FALSE(onboarding->actions().contains(&commands.checkForUpdates()));

  commands.settings().trigger();
  EXPECT_TRUE(app->delegate().showingSettings());
  EXPECT_FALSE(app->delegate().dock().holdsForLaunch());
}

// Ctrl+N in a window of the application opens "Start Timer" where the tray's "Start New Timer…"
// would, and nothing where the launcher's start would be refused.
TEST_F(AppFixture, CtrlNInAWindowOpensTheStartTimerWindow) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "refused");
    auto app = make({}, [this, allowed](ActivityAppDelegate&) {
      ApplicationControllers controllers = withOnboarding();
      const auto registerOnboarding = controllers.registerWindows;
      controllers.registerWindows = [registerOnboarding](WindowRouter& router, const ShellWindows& shell) {
        registerOnboarding(router, shell);
        router.registerFactory(WindowRouter::startTimerId, [] { return new QWidget; });
      };
      controllers.allowsLauncherAction = [allowed](DockMenu::LauncherAction action) {
        return allowed && action == DockMenu::LauncherAction::startNew;
      };
      return controllers;
    });
    launch(*app, {});
    QWidget* onboarding = app->router().window(WindowRouter::onboardingId);
    ASSERT_NE(onboarding, nullptr);
    QApplication::setActiveWindow(onboarding);
    ASSERT_TRUE(QTest::qWaitForWindowActive(onboarding));
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : onboarding, Qt::Key_N, Qt::ControlModifier);
    QWidget* started = app->router().window(WindowRouter::startTimerId);
    EXPECT_EQ(started != nullptr && started->isVisible(), allowed);
    app->router().destroyAll();
  }
}

TEST_F(AppFixture, TheTrayItemFollowsTheStoredPreferenceBothWays) {
  auto app = make();
  RecordingExtra extra;
  app->setMenuBarExtra(&extra);
  EXPECT_EQ(extra.inserted, std::vector<bool>{true});

  app->menuBarExtraRemoved();  // the user took the item away
  EXPECT_EQ(preferences.boolValue("showInMenuBar"), false);
  EXPECT_EQ(extra.inserted.back(), false);
  EXPECT_FALSE(app->delegate().dock().showsInMenuBar());

  app->delegate().dock().setShowsInMenuBar(true);  // the settings switch
  EXPECT_EQ(preferences.boolValue("showInMenuBar"), true);
  EXPECT_EQ(extra.inserted.back(), true);
}

}  // namespace
}  // namespace tallyvane
