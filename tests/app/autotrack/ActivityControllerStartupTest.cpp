#include <QUrlQuery>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "AutoTrackFixture.h"
#include "activity/TallyvaneAPIError.h"
#include "service/TallyvaneClient.h"

namespace tallyvane::testing {
namespace {

using StartupTest = AutoTrackTest;

TEST_F(StartupTest, StartsWithTheDefaultsAndTouchesNoFolder) {
  ActivityController& started = make();
  EXPECT_EQ(started.status(), "Finish setup");
  EXPECT_EQ(started.classificationStatus(), "Waiting for Tallyvane");
  EXPECT_EQ(started.error(), std::nullopt);
  EXPECT_FALSE(started.settings().value(Settings::keepScreenshots));
  EXPECT_EQ(started.idleExemptApplications(), "");
  EXPECT_EQ(started.exclusions(),
            "com.1password.1password\ncom.apple.Passwords\ncom.bitwarden.desktop\ncom.apple.keychainaccess");
  EXPECT_TRUE(started.screenPermission());
  EXPECT_FALSE(started.connected());
  EXPECT_FALSE(started.isReady());
  EXPECT_EQ(started.client().baseURL(), origin);
  EXPECT_EQ(started.root(), folder.path() / "Tallyvane Activity");
  EXPECT_FALSE(std::filesystem::exists(started.root()));
  settleTasks();
  EXPECT_EQ(transport->requestCount(), 0U);
}

TEST_F(StartupTest, ReadsTheStoredPreferencesAndTheLoginItem) {
  preferences.setBool("autoTrackPostponed", true);
  preferences.setBool("keepScreenshots", true);
  preferences.setString("excludedApplications", "");
  preferences.setString("idleExemptApplications", "org.videolan.vlc");
  loginItem.current = LoginItem::Status::requiresApproval;
  desktop.preflight = false;
  ActivityController& started = make();
  EXPECT_TRUE(started.autoTrackPostponed());
  EXPECT_TRUE(started.settings().value(Settings::keepScreenshots));
  EXPECT_EQ(started.exclusions(), "");
  EXPECT_EQ(started.idleExemptApplications(), "org.videolan.vlc");
  EXPECT_FALSE(started.loginEnabled());
  EXPECT_TRUE(started.loginNeedsApproval());
  EXPECT_FALSE(started.screenPermission());
}

TEST_F(StartupTest, AStoredWorkspaceKeySelectsTheCollectionOnceTheKeyringIsRead) {
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  controller = std::make_unique<ActivityController>(dependencies());
  ActivityController& started = *controller;
  // The constructor reads neither the keyring nor the store: it shows itself connecting.
  EXPECT_TRUE(started.connecting());
  EXPECT_FALSE(started.connected());
  EXPECT_EQ(started.session(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Tallyvane Activity"));
  settleRestore();
  EXPECT_FALSE(started.connecting());
  EXPECT_TRUE(started.connected());
  EXPECT_EQ(started.workspaceID(), "ws-a");
  EXPECT_EQ(started.session(), ada);
  EXPECT_EQ(started.workspaceName(), "Tallyvane");
  EXPECT_EQ(ActivityControllerAccess::connectionVersion(started), 1);
  ASSERT_TRUE(started.accountNamespace());
  EXPECT_EQ(started.root(), folder.path() / "Tallyvane Activity" / "accounts" / *started.accountNamespace());
  EXPECT_TRUE(std::filesystem::is_directory(started.root()));
  ASSERT_TRUE(timers->connection);
  EXPECT_EQ(timers->connection->second, "ws-a");
  EXPECT_EQ(transport->requestCount(), 0U);
}

TEST_F(StartupTest, ASessionWithoutAWorkspaceKeyConnectsInATask) {
  routeService();
  credentials.saveSession(ada, origin);
  preferences.setBool("connectionDisabled.https://other.example", true);
  // Nothing is connected when the constructor returns. After the restore the service's threads may
  // already have answered, so that is no moment to look.
  controller = std::make_unique<ActivityController>(dependencies());
  ActivityController& started = *controller;
  EXPECT_FALSE(started.connected());
  settle([&] { return started.connected() && !started.connecting(); });
  settleTasks();
  EXPECT_EQ(started.workspaceID(), "ws-a");  // alpha sorts before Beta
  EXPECT_EQ(started.workspaceName(), "alpha");
  EXPECT_EQ(preferences.stringValue("workspaceID." + origin), "ws-a");
  EXPECT_EQ(preferences.boolValue("connectionDisabled." + origin), false);
  EXPECT_EQ(keyring(), ada);
  ASSERT_EQ(started.projects().size(), 1U);
  EXPECT_EQ(started.projects()[0].id, "p-ws-a");
  EXPECT_EQ(preferences.stringValue("workspace." + *started.accountNamespace()), "alpha");
  ASSERT_TRUE(started.account());
  EXPECT_EQ(started.account()->name, "Ada");
  EXPECT_EQ(started.workspaces().size(), 2U);
  EXPECT_EQ(timers->workspaces, started.workspaces());
  EXPECT_TRUE(ActivityControllerAccess::contextRefresh(started).recoveredDeferredWork());
}

TEST_F(StartupTest, ASignedOutServerReadsNoKeyring) {
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  preferences.setBool("connectionDisabled." + origin, true);
  credentials.operations = 0;
  ActivityController& started = make();
  settleTasks();
  EXPECT_EQ(credentials.operations, 0);
  EXPECT_FALSE(started.connected());
  EXPECT_EQ(started.error(), std::nullopt);
}

TEST_F(StartupTest, AnUnreadableKeyringItemShowsTheRestoreText) {
  const auto key = credentials.itemKey(origin);
  credentials.items[{key.service, key.account}] = "not a session";
  storeWorkspaceKey("ws-a");
  ActivityController& started = make();
  EXPECT_EQ(started.error(), "Couldn\u2019t restore your sign-in. Sign in to Tallyvane again.");
  EXPECT_FALSE(started.connected());
  EXPECT_EQ(started.status(), "Finish setup");
}

TEST_F(StartupTest, ACollectionThatCannotBeOpenedShowsTheRestoreText) {
  std::filesystem::create_directories(folder.path() / "Tallyvane Activity");
  std::ofstream(folder.path() / "Tallyvane Activity" / "accounts") << "a file";
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  ActivityController& started = make();
  EXPECT_EQ(started.error(), "Couldn\u2019t restore your sign-in. Sign in to Tallyvane again.");
  EXPECT_FALSE(started.connected());
  EXPECT_EQ(ActivityControllerAccess::connectionVersion(started), 0);
}

TEST_F(StartupTest, AnInvalidOriginIsAnErrorNotACrash) {
  arguments = {"--server", "http://tallyvane.example.org"};
  try {
    make();
    FAIL() << "built a controller without a valid origin";
  } catch (const TallyvaneAPIError& error) {
    EXPECT_EQ(error.kind(), TallyvaneAPIError::Kind::invalidOrigin);
  }
  EXPECT_EQ(ActivityController::serviceOrigin({}, std::nullopt), TallyvaneClient::productionURL());
  EXPECT_EQ(ActivityController::serviceOrigin({"--server", "http://localhost:9000"}, "http://127.0.0.1:1"),
            "http://localhost:9000");
  EXPECT_EQ(ActivityController::serviceOrigin({}, "http://127.0.0.1:1"), "http://127.0.0.1:1");
}

TEST_F(StartupTest, TheDataRootLivesInTheDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", "/tmp/data-home", 1);
  EXPECT_EQ(ActivityController::defaultDataRoot(),
            std::filesystem::path("/tmp/data-home/Tallyvane Activity"));
  if (saved != nullptr)
    setenv("XDG_DATA_HOME", previous.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

RunningTimer timerIn(std::optional<std::string> workspaceID, std::string note = "Write the brief") {
  RunningTimer timer;
  timer.id = "t-1";
  timer.projectName = "Website";
  timer.note = std::move(note);
  timer.workspaceId = std::move(workspaceID);
  return timer;
}

TEST_F(StartupTest, ARunningTimerInAnUnlistedWorkspaceReloadsTheListOnce) {
  routeWorkspaces(Json::array({workspace("ws-a", "alpha")}));
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  make();
  const auto reads = [&] { return requestsTo("GET", "/api/internal/workspaces").size(); };

  timers->publishTimer(timerIn("ws-x"));
  timers->publishTimer(timerIn("ws-x"));
  settleTasks();
  EXPECT_EQ(reads(), 1U);
  EXPECT_EQ(controller->workspaces().size(), 1U);

  timers->publishTimer(std::nullopt);
  timers->publishTimer(timerIn(std::nullopt));
  timers->publishTimer(timerIn("ws-x", "Another"));
  settleTasks();
  EXPECT_EQ(reads(), 1U);  // no timer and no workspace are dropped before the comparison

  timers->publishTimer(timerIn("ws-a"));
  settleTasks();
  EXPECT_EQ(reads(), 1U);  // listed
}

TEST_F(StartupTest, TheOtherWorkspaceAvailabilityStartsOneMembershipCheckPerChange) {
  routeWorkspaces(Json::array({workspace("ws-a", "alpha")}));
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  make();
  const auto reads = [&] { return requestsTo("GET", "/api/internal/workspaces").size(); };
  timers->availabilityChanged(true);
  timers->availabilityChanged(true);
  settleTasks();
  EXPECT_EQ(reads(), 1U);
  timers->availabilityChanged(false);
  timers->availabilityChanged(true);
  settleTasks();
  EXPECT_EQ(reads(), 2U);
  EXPECT_EQ(controller->workspaceID(), "ws-a");  // still listed: nothing else changes
}

// A keyring whose reads wait until the test lets them go on.
class HeldKeyring final : public InMemoryCredentialStore {
 public:
  void release() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Waits until no read is inside (a read the controller stopped waiting for still ends).
  void drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return inside_ == 0; });
  }

 protected:
  std::optional<std::string> readItem(const ItemKey& key, std::stop_token stop) override {
    {
      std::unique_lock lock(mutex_);
      ++inside_;
      changed_.wait(lock, [this] { return open_; });
    }
    std::optional<std::string> item = InMemoryCredentialStore::readItem(key, stop);
    // Told under the lock: the keyring may be gone as soon as drain() returns.
    const std::lock_guard lock(mutex_);
    --inside_;
    changed_.notify_all();
    return item;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int inside_ = 0;
};

class HeldRestoreTest;

// What the user does while the saved sign-in is still being read, and what follows once it is.
struct HeldAction {
  const char* name;
  // Acts; gives the flag of the task the action started (set once it has ended).
  std::function<std::shared_ptr<bool>(HeldRestoreTest&)> act;
  // The task ends while the read is held: refused, or not waiting for the keyring.
  bool endsWhileHeld;
  std::function<void(HeldRestoreTest&)> check;
  friend void PrintTo(const HeldAction& action, std::ostream* out) { *out << action.name; }
};

// Ada's saved sign-in in "ws-a", its keyring read held while the user acts.
class HeldRestoreTest : public AutoTrackTest, public ::testing::WithParamInterface<HeldAction> {
 public:
  void SetUp() override {
    routeService();
    keyring.saveSession(ada, origin);
    storeWorkspaceKey("ws-a");
    ActivityControllerDependencies deps = dependencies();
    deps.credentials = &keyring;
    controller = std::make_unique<ActivityController>(std::move(deps));
    executor.runUntilIdle();
    ASSERT_TRUE(controller->connecting());
    ASSERT_FALSE(ActivityControllerAccess::restored(*controller));
  }
  void TearDown() override {
    keyring.release();
    keyring.drain();
    AutoTrackTest::TearDown();
  }
  // Runs `makeTask` in the controller's scope; the flag is set once it has ended.
  std::shared_ptr<bool> spawn(std::function<rt::Task<>()> makeTask) {
    auto ended = std::make_shared<bool>(false);
    controller->tasks().spawn([makeTask, ended]() -> rt::Task<> {
      co_await makeTask();
      *ended = true;
    });
    return ended;
  }
  bool accountsFolderExists() const {
    return std::filesystem::exists(folder.path() / "Tallyvane Activity" / "accounts");
  }

  HeldKeyring keyring;
  std::optional<bool> switched;
};

TEST_P(HeldRestoreTest, WaitsForTheSavedSignInOrIsRefused) {
  const HeldAction& action = GetParam();
  const std::shared_ptr<bool> ended = action.act(*this);
  executor.runUntilIdle();
  EXPECT_EQ(*ended, action.endsWhileHeld);
  keyring.release();
  settle([&] { return *ended && ActivityControllerAccess::restored(*controller); });
  settleTasks();
  action.check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, HeldRestoreTest,
    ::testing::Values(
        // Weighed against the saved sign-in once read: that one is replaced and signed out.
        HeldAction{
            "BrowserSignIn",
            [](HeldRestoreTest& fixture) {
              fixture.transport->route(
                  "POST", "/api/internal/mac/exchange",
                  FakeTransport::response(
                      200,
                      Json{{"cookie", bob.cookie}, {"userId", bob.userID}, {"workspaceId", "ws-b"}}.dump()));
              fixture.controller->beginSignIn();
              const std::string state =
                  QUrlQuery(fixture.opener.opened.back()).queryItemValue("state").toStdString();
              const std::string url = AppIdentity::callbackScheme() +
                                      "://auth/callback?code=" + std::string(43, 'c') + "&state=" + state;
              return fixture.spawn([&fixture, url] { return fixture.controller->completeSignIn(url); });
            },
            false,
            [](HeldRestoreTest& fixture) {
              EXPECT_EQ(fixture.controller->session(), bob);
              EXPECT_EQ(fixture.controller->workspaceID(), "ws-a");  // the one last used here first
              EXPECT_EQ(fixture.keyring.readSession(origin), bob);
              EXPECT_EQ(fixture.signOuts(), std::vector<std::string>{ada.cookie});
              EXPECT_EQ(fixture.loginItem.registrations, 0);  // was signed in already
              EXPECT_EQ(fixture.controller->error(), std::nullopt);
            }},
        // Quitting does not wait for the keyring, and nothing is opened afterwards.
        HeldAction{"Quit",
                   [](HeldRestoreTest& fixture) {
                     return fixture.spawn([&fixture] { return fixture.controller->shutdown(); });
                   },
                   true,
                   [](HeldRestoreTest& fixture) {
                     EXPECT_FALSE(fixture.controller->connected());
                     EXPECT_FALSE(fixture.controller->connecting());
                     EXPECT_FALSE(fixture.accountsFolderExists());
                   }},
        // Signing out is not undone by the read that ends after it.
        HeldAction{"SignOut",
                   [](HeldRestoreTest& fixture) {
                     fixture.controller->disconnectSession();
                     return std::make_shared<bool>(true);
                   },
                   true,
                   [](HeldRestoreTest& fixture) {
                     EXPECT_FALSE(fixture.controller->connected());
                     EXPECT_FALSE(fixture.controller->connecting());
                     EXPECT_EQ(fixture.keyring.readSession(origin), std::nullopt);
                     EXPECT_EQ(fixture.preferences.boolValue("connectionDisabled." + origin), true);
                     EXPECT_FALSE(fixture.accountsFolderExists());
                   }},
        // No workspace to switch from yet: refused without a message; the saved one is selected.
        HeldAction{"WorkspaceSwitch",
                   [](HeldRestoreTest& fixture) {
                     return fixture.spawn([&fixture]() -> rt::Task<> {
                       fixture.switched = co_await fixture.controller->switchWorkspace("ws-b");
                     });
                   },
                   true,
                   [](HeldRestoreTest& fixture) {
                     EXPECT_EQ(fixture.switched, std::optional<bool>(false));
                     EXPECT_EQ(fixture.controller->workspaceID(), "ws-a");
                     EXPECT_EQ(fixture.controller->session(), ada);
                     EXPECT_EQ(fixture.controller->workspaceError(), std::nullopt);
                   }}),
    [](const ::testing::TestParamInfo<HeldAction>& action) { return std::string(action.param.name); });

}  // namespace
}  // namespace tallyvane::testing

namespace tallyvane::testing {
namespace {

TEST_F(StartupTest, SelectingACollectionReadsThatAccountsPreferences) {
  const std::string ns = TallyvaneClient(origin, transport).accountNamespace(ada.userID, "ws-a");
  preferences.setString("workspace." + ns, "Studio");
  preferences.setBool("setupComplete." + ns, true);
  preferences.setData("projects." + ns, R"([{"id":"p-1","name":"Website","context":"The site"}])");
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  ActivityController& started = make();
  EXPECT_EQ(started.workspaceName(), "Studio");
  EXPECT_TRUE(started.setupComplete());
  ASSERT_EQ(started.projects().size(), 1U);
  EXPECT_EQ(started.projects()[0].name, "Website");

  // Completed setup carries over to the next workspace of the account.
  routeService();
  const std::string other = TallyvaneClient(origin, transport).accountNamespace(ada.userID, "ws-b");
  run([&]() -> rt::Task<> { co_await started.refreshWorkspaces(); });
  run([&]() -> rt::Task<> { co_await started.switchWorkspace("ws-b"); });
  EXPECT_EQ(started.workspaceID(), "ws-b");
  EXPECT_TRUE(started.setupComplete());
  EXPECT_EQ(preferences.boolValue("setupComplete." + other), true);
}

}  // namespace
}  // namespace tallyvane::testing
