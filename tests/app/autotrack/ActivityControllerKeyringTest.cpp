#include <QUrlQuery>

#include "AutoTrackFixture.h"
#include "app/autotrack/ActivityErrorText.h"
#include "app/runtime/Sleep.h"

namespace tallyvane::testing {
namespace {

// The keyring held as while its unlock prompt is open: every call waits off the main thread (a
// held call on the main thread throws instead of hanging the test), the controller goes on, and
// the outcome follows the answer.
class KeyringTest : public AutoTrackTest {
 public:
  void TearDown() override {
    credentials.release();
    AutoTrackTest::TearDown();
  }

  // A browser sign-in of `session`, its completion running in the controller's scope; the flag is
  // set once it has ended.
  std::shared_ptr<bool> startSignIn(const TallyvaneSession& session) {
    transport->route(
        "POST", "/api/internal/mac/exchange",
        FakeTransport::response(
            200,
            Json{{"cookie", session.cookie}, {"userId", session.userID}, {"workspaceId", "ws-b"}}.dump()));
    controller->beginSignIn();
    const std::string state = QUrlQuery(opener.opened.back()).queryItemValue("state").toStdString();
    const std::string url =
        AppIdentity::callbackScheme() + "://auth/callback?code=" + std::string(43, 'c') + "&state=" + state;
    return spawn([this, url] { return controller->completeSignIn(url); });
  }
  std::shared_ptr<bool> spawn(std::function<rt::Task<>()> makeTask) {
    auto ended = std::make_shared<bool>(false);
    controller->tasks().spawn([makeTask, ended]() -> rt::Task<> {
      co_await makeTask();
      *ended = true;
    });
    return ended;
  }
  void settleHeld() {
    settle([this] { return credentials.waiting() == 1; });
  }
};

TEST_F(KeyringTest, ASignInWaitsOnTheKeyringOffTheMainThreadAndEndsAsItAnswers) {
  enum class Answer { saved, refused, quit };
  for (const Answer answer : {Answer::saved, Answer::refused, Answer::quit}) {
    SCOPED_TRACE(static_cast<int>(answer));
    controller.reset();
    credentials.release();
    credentials.failing = false;
    credentials.items.clear();
    transport = std::make_shared<FakeTransport>();
    routeSignOut();
    routeService();
    make();
    settleTasks();

    credentials.hold();
    const std::shared_ptr<bool> ended = startSignIn(ada);
    settleHeld();
    // The window shows itself connecting; the tray offers its standing rows.
    EXPECT_TRUE(controller->connecting());
    EXPECT_FALSE(controller->connected());
    EXPECT_FALSE(*ended);

    if (answer == Answer::quit) {
      const std::shared_ptr<bool> quit = spawn([this] { return controller->shutdown(); });
      settle([&] { return *quit; });
      controller.reset();  // returns with the call still held
      credentials.release();
      EXPECT_EQ(keyring(), std::nullopt);
      continue;
    }
    credentials.failing = answer == Answer::refused;
    credentials.release();
    settle([&] { return *ended; });
    settleTasks();
    credentials.failing = false;
    if (answer == Answer::saved) {
      EXPECT_TRUE(controller->connected());
      EXPECT_EQ(controller->session(), ada);
      EXPECT_EQ(keyring(), ada);
      EXPECT_EQ(controller->error(), std::nullopt);
      EXPECT_TRUE(signOuts().empty());
    } else {
      EXPECT_FALSE(controller->connected());
      EXPECT_EQ(keyring(), std::nullopt);
      EXPECT_EQ(controller->error(), std::string(ActivityErrorText::keyringSave));
      EXPECT_EQ(signOuts(), std::vector<std::string>{ada.cookie});
    }
    EXPECT_FALSE(controller->connecting());
  }
}

TEST_F(KeyringTest, AWorkspaceSwitchSavesOffTheMainThread) {
  routeService();
  make();
  connect(ada, "ws-a");
  run([this] { return controller->refreshWorkspaces(); });
  credentials.hold();
  std::optional<bool> switched;
  const std::shared_ptr<bool> ended =
      spawn([this, &switched]() -> rt::Task<> { switched = co_await controller->switchWorkspace("ws-b"); });
  settleHeld();
  EXPECT_TRUE(controller->switchingWorkspace());
  EXPECT_EQ(controller->workspaceID(), "ws-a");
  credentials.release();
  settle([&] { return *ended; });
  EXPECT_EQ(switched, std::optional<bool>(true));
  EXPECT_EQ(controller->workspaceID(), "ws-b");
  EXPECT_EQ(keyring(), ada);
}

TEST_F(KeyringTest, SignOutRemovesTheSavedSignInOffTheMainThread) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    controller.reset();
    credentials.release();
    credentials.failing = false;
    routeService();
    make();
    connect(ada);
    ASSERT_EQ(keyring(), ada);

    credentials.hold();
    controller->disconnectSession();
    EXPECT_FALSE(controller->connected());
    settleHeld();
    EXPECT_EQ(controller->error(), std::nullopt);
    credentials.failing = fails;
    credentials.release();
    settleTasks();
    credentials.failing = false;
    if (fails) {
      EXPECT_EQ(controller->error(), std::string(ActivityController::keyringDeleteFailed));
      EXPECT_EQ(keyring(), ada);
    } else {
      EXPECT_EQ(controller->error(), std::nullopt);
      EXPECT_EQ(keyring(), std::nullopt);
    }
  }
}

// A sign-out while the sign-in's save waits: the removal, queued behind the save, leaves nothing.
TEST_F(KeyringTest, ASignOutWhileTheSaveWaitsLeavesTheKeyringEmpty) {
  routeService();
  make();
  settleTasks();
  credentials.hold();
  const std::shared_ptr<bool> ended = startSignIn(ada);
  settle([this] { return credentials.waiting() == 1; });
  controller->disconnectSession();
  credentials.release();
  settle([&] { return *ended; });
  settleTasks();
  EXPECT_FALSE(controller->connected());
  EXPECT_EQ(keyring(), std::nullopt);
  EXPECT_EQ(signOuts(), std::vector<std::string>{ada.cookie});
}

// The tray shows what to offer only once it is known: restoring ends with the saved sign-in
// connected and Auto Track's state final, never on the way there.
TEST_F(KeyringTest, RestoringEndsOnceTheSavedSignInIsConnectedAndAutoTrackSettled) {
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  // The screen-access check takes 5 s.
  desktop.accessCheck = []() -> rt::Task<> {
    co_await rt::sleep(rt::Clock::monotonic, std::chrono::seconds(5));
  };
  credentials.hold();
  controller = std::make_unique<ActivityController>(dependencies());
  std::vector<std::pair<bool, bool>> atEnd;  // (connected, recording) when restoring ended
  QObject::connect(controller.get(), &ActivityController::restoringChanged,
                   [&] { atEnd.emplace_back(controller->connected(), controller->recording()); });
  EXPECT_TRUE(controller->restoring());
  settleHeld();
  EXPECT_TRUE(controller->restoring());
  EXPECT_FALSE(controller->connected());
  credentials.release();
  settle([&] {
    return controller->connected() && !controller->connecting() && controller->checkingPermission();
  });
  EXPECT_TRUE(controller->restoring());  // Auto Track's state is not known yet
  executor.advance(std::chrono::seconds(10));
  settle([&] { return !controller->restoring(); });
  EXPECT_EQ(atEnd, (std::vector<std::pair<bool, bool>>{{true, true}}));

  // Nothing saved: restoring ends signed out.
  controller.reset();
  credentials.deleteSession(origin);
  controller = std::make_unique<ActivityController>(dependencies());
  settle([&] { return !controller->restoring(); });
  EXPECT_FALSE(controller->connected());
  EXPECT_FALSE(controller->connecting());
}

}  // namespace
}  // namespace tallyvane::testing
