#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/autotrack/ActivityController.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "app/shell/ApplicationComposition.h"
#include "app/shell/ApplicationTray.h"
#include "app/shell/WindowRouter.h"
#include "app/timers/TimerController.h"
#include "support/FakeTransport.h"
#include "support/InMemoryCredentialStore.h"
#include "support/app/FakeDesktop.h"
#include "support/app/FakeNetworkMonitor.h"
#include "support/app/FakeSystemEvents.h"
#include "support/app/InMemoryPreferences.h"

namespace tallyvane::testing {
namespace {

// The composition over fakes: nothing runs on the main thread unless the test runs it.
class ApplicationCompositionTest : public ::testing::Test {
 protected:
  ApplicationComposition::Services services() {
    ApplicationComposition::Services made;
    made.executor = &executor;
    made.pools.network = &network;
    made.pools.lowPriority = &network;
    made.pools.makeSerial = [] { return std::make_shared<rt::SerialExecutor>("store"); };
    made.preferences = &preferences;
    made.systemEvents = &events;
    made.network = &path;
    made.credentials = &credentials;
    made.loginItem = &loginItem;
    made.urlOpener = &opener;
    made.makeTransport = [this] { return transport; };
    made.arguments = {"--server", "http://127.0.0.1:8123"};
    return made;
  }

  rt::ManualExecutor executor;
  rt::ThreadPool network{"network", 1};
  InMemoryPreferences preferences;
  FakeSystemEvents events;
  FakeNetworkMonitor path;
  InMemoryCredentialStore credentials;
  FakeLoginItem loginItem;
  FakeUrlOpener opener;
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
};

// The shell's onboarding window reaches the Auto Track controller through the composition: a
// sign-in started there opens the service's page, and the window hears of each change.
TEST_F(ApplicationCompositionTest, TheShellReachesTheControllersItBuilt) {
  ApplicationComposition composition(services());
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
  composition.registerWindows(router);
  EXPECT_TRUE(router.hasFactory(WindowRouter::startTimerId));
  router.destroyAll();
}

// A browser that cannot be started ends the sign-in with a sentence in the window, instead of a
// wait for ever.
TEST_F(ApplicationCompositionTest, ASignInWhoseBrowserCannotStartSaysSo) {
  opener.fails = true;
  ApplicationComposition composition(services());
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
    ApplicationComposition composition(services());
    executor.runUntilIdle();
    EXPECT_EQ(composition.timers().networkUsable(), usable);
  }
}

// A "Start Timer" window opened again shows the form as new, not the note typed before.
TEST_F(ApplicationCompositionTest, TheStartTimerWindowOpensEmptyEachTime) {
  ApplicationComposition composition(services());
  WindowRouter router;
  composition.registerWindows(router);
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

// The tray's money follows the user's locale.
TEST_F(ApplicationCompositionTest, TheTrayLabelReadsMoneyInTheUsersLocale) {
  ApplicationComposition composition(services());
  const QLocale before;
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  EXPECT_EQ(ApplicationTray::labelState(composition.timers()).locale, "de_DE");
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace tallyvane::testing
