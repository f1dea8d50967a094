#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/autotrack/ActivityController.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingRouter.h"
#include "app/onboarding/OnboardingView.h"
#include "app/onboarding/SignInSite.h"
#include "app/shell/ApplicationComposition.h"
#include "app/shell/ShellTimerMenuSource.h"
#include "app/shell/TallyvaneActivityApp.h"
#include "app/shell/WindowRouter.h"
#include "app/timers/TimerController.h"
#include "support/app/FakeApplicationServices.h"
#include "support/app/FakeCaptureDesktop.h"

namespace tallyvane::testing {
namespace {

class NoOnboardingRouter : public OnboardingRouter {
 public:
  void close() override {}
  void open(const QString&) override {}
  void activate() override {}
};

// The composition over fakes, with a desktop the test sets.
class ApplicationCompositionTest : public ::testing::Test, protected FakeApplicationServices {
 protected:
  ApplicationServices services() {
    ApplicationServices made = FakeApplicationServices::services();
    made.desktop = &desktop;
    return made;
  }

  FakeCaptureDesktop desktop;
  NoOnboardingRouter onboardingRouter;
};

// The shell's onboarding window reaches the Auto Track controller through the composition: a
// sign-in started there opens the service's page, and the window hears of each change.
TEST_F(ApplicationCompositionTest, TheShellReachesTheControllersItBuilt) {
  ApplicationComposition composition(services(), [] {});
  const ApplicationControllers controllers = composition.controllers();
  ASSERT_NE(controllers.onboarding, nullptr);
  EXPECT_EQ(controllers.signIn, &composition);
  EXPECT_TRUE(controllers.shutdown);
  EXPECT_TRUE(controllers.stopTimer);

  QSignalSpy changed(controllers.onboarding, &OnboardingModel::changed);
  EXPECT_FALSE(controllers.onboarding->signingIn());
  controllers.onboarding->beginSignIn();
  ASSERT_EQ(opener.opened.size(), 1U);
  EXPECT_TRUE(opener.opened[0].toString().startsWith(QStringLiteral("http://127.0.0.1:8123/")));
  EXPECT_TRUE(controllers.onboarding->signingIn());
  EXPECT_GE(changed.count(), 1);

  bool done = false;
  // The quit waits for the controller's shutdown, which ends in a task of its own.
  controllers.shutdown([&done] { done = true; });
  EXPECT_FALSE(done);
  EXPECT_TRUE(executor.runUntil([&done] { return done; }));

  WindowRouter router;
  composition.registerWindows(router, {&onboardingRouter, {}, nullptr, {}});
  EXPECT_TRUE(router.hasFactory(WindowRouter::startTimerId));
  EXPECT_TRUE(router.hasFactory(WindowRouter::activityId));
  // The onboarding window names the web site of the origin the controller settled.
  auto* onboarding = dynamic_cast<OnboardingView*>(router.open(WindowRouter::onboardingId));
  ASSERT_NE(onboarding, nullptr);
  EXPECT_EQ(onboarding->windowTitle(), TallyvaneActivityApp::onboardingTitle);
  EXPECT_NE(onboarding->page().footnote.find(signInSite("http://127.0.0.1:8123")), std::string::npos)
      << onboarding->page().footnote;
  router.destroyAll();
}

// What Auto Track reads of the desktop comes from the one desktop handed in; without one the
// screen counts as unreadable. (The user gave screen access.)
TEST_F(ApplicationCompositionTest, TheAutoTrackControllerReadsTheDesktopHandedIn) {
  preferences.setBool("screenAccessGranted", true);
  for (const bool readable : {true, false}) {
    desktop.preflight = readable;
    ApplicationComposition composition(services(), [] {});
    EXPECT_EQ(composition.activity().screenReadable(), readable);
    EXPECT_EQ(composition.activity().screenPermission(), readable);
  }
  ApplicationServices without = services();
  without.desktop = nullptr;
  desktop.preflight = true;
  ApplicationComposition composition(without, [] {});
  EXPECT_FALSE(composition.activity().screenPermission());
}

// The tray offers neither "Sign In…" nor the signed-in rows while the saved sign-in is still being
// read (the keyring's answer held): its first rows past the standing ones are the signed-in ones
// with Auto Track's final state, never a passing one. (The user gave screen access.)
TEST_F(ApplicationCompositionTest, TheTrayOffersNothingButItsStandingRowsUntilTheSavedSignInIsKnown) {
  const std::string origin = "http://127.0.0.1:8123";
  preferences.setBool("screenAccessGranted", true);
  credentials.saveSession(TallyvaneSession{"tv_session=ada-cookie", "user-ada"}, origin);
  preferences.setString("workspaceID." + origin, "ws-a");
  desktop.accessCheck = []() -> rt::Task<> { co_return; };
  credentials.hold();
  ApplicationComposition composition(services(), [] {});
  ShellTimerMenuSource source(composition.timers(), composition.activity(), nullptr);
  std::vector<ActivityMenuState> shown{source.activityState()};
  QObject::connect(&source, &TimerMenuSource::changed, [&] { shown.push_back(source.activityState()); });
  ASSERT_TRUE(executor.runUntil([&] { return credentials.waiting() == 1; }));
  EXPECT_TRUE(shown.back().connecting);
  credentials.release();
  ASSERT_TRUE(executor.runUntil([&] { return !composition.activity().restoring(); }));
  const auto offered = std::find_if(shown.begin(), shown.end(),
                                    [](const ActivityMenuState& state) { return !state.connecting; });
  ASSERT_NE(offered, shown.end());
  EXPECT_TRUE(offered->connected);
  EXPECT_TRUE(offered->recording);
}

// A browser that cannot be started ends the sign-in with a sentence in the window, instead of a
// wait for ever.
TEST_F(ApplicationCompositionTest, ASignInWhoseBrowserCannotStartSaysSo) {
  opener.fails = true;
  ApplicationComposition composition(services(), [] {});
  OnboardingModel& onboarding = *composition.controllers().onboarding;
  onboarding.beginSignIn();
  EXPECT_EQ(opener.opened.size(), 1U);
  EXPECT_FALSE(onboarding.signingIn());
  EXPECT_EQ(onboarding.error(), std::optional<std::string>(ActivityController::browserUnavailable));
}

// Started offline, the timer controller knows it, so the network's coming back starts the stream.
TEST_F(ApplicationCompositionTest, TheTimerControllerHearsTheNetworkPathItStartsWith) {
  for (const bool usable : {false, true}) {
    path.setUsable(usable);
    ApplicationComposition composition(services(), [] {});
    executor.runUntilIdle();
    EXPECT_EQ(composition.timers().networkUsable(), usable);
  }
}

// A "Start Timer" window opened again shows the form as new, not the note typed before.
TEST_F(ApplicationCompositionTest, TheStartTimerWindowOpensEmptyEachTime) {
  ApplicationComposition composition(services(), [] {});
  WindowRouter router;
  composition.registerWindows(router, {&onboardingRouter, {}, nullptr, {}});
  QWidget* first = router.open(WindowRouter::startTimerId);
  ASSERT_NE(first, nullptr);
  auto* note = first->findChild<QLineEdit*>();
  ASSERT_NE(note, nullptr);
  QTest::keyClicks(note, QStringLiteral("Earlier note"));
  first->close();
  executor.runUntilIdle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  QWidget* again = router.open(WindowRouter::startTimerId);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->findChild<QLineEdit*>()->text(), QString());
  router.destroyAll();
}

// "Start Timer" and onboarding open in the middle of the screen, not at its corner.
TEST_F(ApplicationCompositionTest, TheStartTimerAndOnboardingWindowsOpenCentred) {
  ApplicationComposition composition(services(), [] {});
  WindowRouter router;
  composition.registerWindows(router, {&onboardingRouter, {}, nullptr, {}});
  for (const QString& id : {WindowRouter::startTimerId, WindowRouter::onboardingId}) {
    QWidget* window = router.open(id);
    ASSERT_NE(window, nullptr);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2)
        << id.toStdString() << " at " << window->geometry().x() << "," << window->geometry().y();
  }
  router.destroyAll();
}

// The activity window opens at its default size, 1120 by 760, as far as the screen's free area
// has room for it, centred; never at the smallest size its content allows.
TEST_F(ApplicationCompositionTest, TheActivityWindowOpensAtItsDefaultSizeWhereTheScreenAllows) {
  ApplicationComposition composition(services(), [] {});
  WindowRouter router;
  composition.registerWindows(router, {&onboardingRouter, {}, nullptr, {}});
  QWidget* window = router.open(WindowRouter::activityId);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QCoreApplication::processEvents();
  const QRect screen = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  const QSize room = screen.size() - (frame.size() - window->size());
  const QSize expected = QSize(1120, 760).boundedTo(room).expandedTo(window->minimumSize());
  EXPECT_EQ(window->size(), expected) << window->width() << "x" << window->height() << " on a screen of "
                                      << screen.width() << "x" << screen.height();
  EXPECT_LE((frame.center() - screen.center()).manhattanLength(), 2);
  router.destroyAll();
}

// The tray's money follows the user's locale.
TEST_F(ApplicationCompositionTest, TheTrayLabelReadsMoneyInTheUsersLocale) {
  ApplicationComposition composition(services(), [] {});
  const QLocale before;
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  EXPECT_EQ(ShellTimerMenuSource::labelState(composition.timers()).locale, "de_DE");
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace tallyvane::testing
