#include <fstream>

#include "AutoTrackFixture.h"
#include "foundation/NetworkError.h"

namespace tallyvane::testing {
namespace {

using ConnectionTest = AutoTrackTest;

TEST_F(ConnectionTest, ChoosesTheWorkspaceByPreferenceThenByName) {
  struct Case {
    std::vector<std::optional<std::string>> preferring;
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {{std::nullopt, "ws-b"}, "ws-b"},
      {{"ws-gone", std::nullopt}, "ws-a"},
      {{}, "ws-a"},
  };
  for (const Case& c : cases) {
    controller.reset();
    preferences.remove("workspaceID." + origin);
    credentials.deleteSession(origin);
    routeService();
    make();
    connect(ada, std::nullopt, c.preferring);
    EXPECT_EQ(controller->workspaceID(), c.chosen);
    EXPECT_EQ(controller->error(), std::nullopt);
  }
}

TEST_F(ConnectionTest, SortsTrackingWorkspacesByNameNumericallyAndStably) {
  routeWorkspaces(Json::array({workspace("w10", "Team 10"), workspace("c", "Client view", "client"),
                               workspace("w2", "team 2"), workspace("d1", "Same"), workspace("d2", "same")}));
  make();
  std::vector<TallyvaneWorkspaceChoice> list;
  run([&]() -> rt::Task<> { list = co_await controller->trackingWorkspaces(ada); });
  std::vector<std::string> ids;
  for (const auto& choice : list)
    ids.push_back(choice.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"d1", "d2", "w2", "w10"}));
}

TEST_F(ConnectionTest, FailureTextsLeaveTheContextAsItWas) {
  struct Case {
    const char* name;
    std::function<void(AutoTrackTest&)> arrange;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"only client workspaces",
       [](AutoTrackTest& t) { t.routeWorkspaces(Json::array({workspace("ws-c", "Acme", "client")})); },
       "Join or create a workspace where you track time in Tallyvane, then try again."},
      {"membership lost twice",
       [](AutoTrackTest& t) {
         t.routeService();
         t.refuseContext("ws-a", 403, "CLIENT_READ_ONLY");
         t.refuseContext("ws-b", 404, "WORKSPACE_NOT_FOUND");
       },
       "You no longer track time in that workspace."},
      {"transport failure",
       [](AutoTrackTest& t) {
         t.routeService();
         t.transport->route("GET", contextPath("ws-a"), [](const HttpRequest&) -> HttpResponse {
           throw NetworkError(NetworkError::Code::cannotConnectToHost);
         });
       },
       "Couldn\u2019t connect to Tallyvane. Try again."},
      {"signed out by the service",
       [](AutoTrackTest& t) {
         t.routeService();
         t.refuseContext("ws-a", 401, "AUTHENTICATION_REQUIRED");
       },
       "Sign in to Tallyvane again to keep syncing activity."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller.reset();
    transport = std::make_shared<FakeTransport>();
    routeSignOut();
    c.arrange(*this);
    make();
    connect(ada);
    EXPECT_EQ(controller->error(), c.text);
    EXPECT_FALSE(controller->connected());
    EXPECT_EQ(controller->session(), std::nullopt);
    EXPECT_EQ(ActivityControllerAccess::connectionVersion(*controller), 0);
    EXPECT_FALSE(controller->connecting());
    EXPECT_EQ(keyring(), std::nullopt);
  }
}

TEST_F(ConnectionTest, AMembershipLossIsRetriedOnceWithoutTheChosenWorkspace) {
  routeService();
  refuseContext("ws-a", 403, "CLIENT_READ_ONLY");
  make();
  connect(ada);
  EXPECT_EQ(controller->workspaceID(), "ws-b");
  EXPECT_EQ(controller->error(), std::nullopt);
  EXPECT_EQ(requestsTo("GET", contextPath("ws-a")).size(), 1U);
}

TEST_F(ConnectionTest, AnExplicitWorkspaceIsNotRetried) {
  routeService();
  refuseContext("ws-b", 403, "CLIENT_READ_ONLY");
  make();
  connect(ada, "ws-b");
  EXPECT_EQ(controller->error(), "You no longer track time in that workspace.");
  EXPECT_EQ(requestsTo("GET", "/api/internal/workspaces").size(), 0U);
  EXPECT_EQ(transport->requestCount(), 1U);
}

TEST_F(ConnectionTest, ADisconnectDuringAHeldConnectDropsItsResultAndItsError) {
  routeService();
  transport->hold("GET", contextPath("ws-a"));
  make();
  bool ended = false;
  controller->tasks().spawn([&]() -> rt::Task<> {
    co_await controller->connectSession(ada, std::nullopt, {});
    ended = true;
  });
  settle([&] { return transport->pending().size() == 1; });
  EXPECT_TRUE(controller->connecting());

  // A second connect while one runs does nothing.
  bool secondEnded = false;
  controller->tasks().spawn([&]() -> rt::Task<> {
    co_await controller->connectSession(bob, "ws-b", {});
    secondEnded = true;
  });
  settle([&] { return secondEnded; });
  EXPECT_EQ(requestsTo("GET", contextPath("ws-b")).size(), 0U);

  controller->disconnectSession();
  transport->answer(transport->pending()[0].ticket,
                    FakeTransport::response(500, R"({"error":{"code":"INTERNAL_ERROR","message":"x"}})"));
  settle([&] { return ended; });
  EXPECT_FALSE(controller->connected());
  EXPECT_FALSE(controller->connecting());
  EXPECT_EQ(controller->error(), std::nullopt);
  EXPECT_EQ(controller->status(), "Sign in to Tallyvane");
  EXPECT_EQ(keyring(), std::nullopt);
}

TEST_F(ConnectionTest, DisconnectSignsOutForgetsTheKeyringItemAndResetsTheState) {
  routeService();
  make();
  connect(ada);
  ASSERT_TRUE(controller->connected());
  const std::int64_t revision = controller->dataRevision();
  controller->disconnectSession();
  settleTasks();
  EXPECT_EQ(signOuts(), (std::vector<std::string>{ada.cookie}));
  EXPECT_EQ(keyring(), std::nullopt);
  EXPECT_EQ(preferences.boolValue("connectionDisabled." + origin), true);
  EXPECT_FALSE(controller->connected());
  EXPECT_EQ(controller->workspaces().size(), 0U);
  EXPECT_EQ(timers->workspaces.size(), 0U);
  EXPECT_EQ(timers->disconnects, 1);
  EXPECT_EQ(controller->workspaceID(), std::nullopt);
  EXPECT_EQ(controller->account(), std::nullopt);
  EXPECT_EQ(controller->projects().size(), 0U);
  EXPECT_EQ(controller->workspaceName(), "");
  EXPECT_EQ(controller->dataRevision(), revision + 3);
  EXPECT_EQ(controller->status(), "Sign in to Tallyvane");
  EXPECT_EQ(controller->classificationStatus(), "Waiting for Tallyvane");

  // A second sign-out has no session to end.
  controller->disconnectSession();
  settleTasks();
  EXPECT_EQ(signOuts().size(), 1U);

  // A keyring that cannot delete still signs out in every other respect.
  credentials.failing = true;
  controller->disconnectSession();
  settleTasks();
  EXPECT_EQ(controller->error(), "Signed out. Couldn\u2019t remove the saved sign-in from this computer.");
}

TEST_F(ConnectionTest, TheSameUserKeepsTheAccountAndSetupCarriesOver) {
  routeService();
  make();
  connect(ada);
  ASSERT_TRUE(controller->account());
  run([&]() -> rt::Task<> { co_await controller->switchWorkspace("ws-b"); });
  EXPECT_EQ(controller->workspaceID(), "ws-b");
  EXPECT_TRUE(controller->account());
  EXPECT_EQ(requestsTo("GET", "/api/internal/account").size(), 1U);
}

TEST_F(ConnectionTest, AnAccountAnswerForAnEarlierSessionIsDropped) {
  routeService();
  make();
  connect(ada);
  transport->hold("GET", "/api/internal/account");
  bool ended = false;
  controller->tasks().spawn([&]() -> rt::Task<> {
    co_await controller->loadAccount();
    ended = true;
  });
  settle([&] { return transport->pending().size() == 1; });
  controller->disconnectSession();
  transport->answer(transport->pending()[0].ticket, FakeTransport::response(500, "{}"));
  settle([&] { return ended; });
  EXPECT_FALSE(controller->accountUnavailable());
}

// The keyring must never lose a valid session because a new one could not be opened.
TEST_F(ConnectionTest, AFailedSelectPutsThePreviousKeyringItemBack) {
  routeService(bob);
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  make();
  ASSERT_TRUE(controller->connected());
  // Bob's account folder cannot be made: a file stands where it belongs.
  const std::string bobNamespace = controller->client().accountNamespace(bob.userID, "ws-a");
  std::ofstream(folder.path() / "Tallyvane Activity" / "accounts" / bobNamespace) << "in the way";

  connect(bob);
  EXPECT_EQ(controller->error(), "Couldn\u2019t connect to Tallyvane. Try again.");
  EXPECT_EQ(controller->session(), ada);
  EXPECT_EQ(keyring(), ada);
}

TEST_F(ConnectionTest, AFailedSelectWithoutAPreviousItemLeavesTheKeyringEmpty) {
  routeService();
  std::filesystem::create_directories(folder.path() / "Tallyvane Activity");
  std::ofstream(folder.path() / "Tallyvane Activity" / "accounts") << "in the way";
  make();
  connect(ada);
  EXPECT_EQ(controller->error(), "Couldn\u2019t connect to Tallyvane. Try again.");
  EXPECT_FALSE(controller->connected());
  EXPECT_EQ(keyring(), std::nullopt);
}

}  // namespace
}  // namespace tallyvane::testing
