#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "app/onboarding/OnboardingModel.h"
#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "app/shell/ApplicationComposition.h"
#include "app/shell/WindowRouter.h"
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

}  // namespace
}  // namespace tallyvane::testing
