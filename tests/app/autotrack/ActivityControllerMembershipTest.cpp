#include "AutoTrackFixture.h"

namespace tallyvane::testing {
namespace {

class MembershipTest : public AutoTrackTest {
 protected:
  void SetUp() override {
    routeService();
    credentials.saveSession(ada, origin);
    storeWorkspaceKey("ws-a");
    make();
    run([this] { return controller->refreshWorkspaces(); });
  }
  void goTo(const std::string& id) {
    run([this, id] { return controller->goToWorkspace(id); });
  }
};

TEST_F(MembershipTest, AListedWorkspaceIsConfirmedAndTheListRefreshed) {
  routeWorkspaces(Json::array({workspace("ws-a", "alpha"), workspace("ws-n", "New")}));
  run([this] { return controller->confirmMembership(); });
  EXPECT_EQ(controller->workspaceID(), "ws-a");
  EXPECT_EQ(controller->workspaces().size(), 2U);
  EXPECT_EQ(timers->workspaces, controller->workspaces());
  EXPECT_EQ(ActivityControllerAccess::connectionVersion(*controller), 1);
}

TEST_F(MembershipTest, ALostWorkspaceLeadsToTheFirstRemainingByName) {
  routeWorkspaces(Json::array({workspace("ws-z", "Zeta"), workspace("ws-l", "alpha two")}));
  routeContext("ws-l", "alpha two");
  routeContext("ws-z", "Zeta");
  run([this] { return controller->confirmMembership(); });
  EXPECT_EQ(controller->workspaceID(), "ws-l");
  EXPECT_EQ(controller->workspaceName(), "alpha two");
}

TEST_F(MembershipTest, ALostWorkspaceWithNoneLeftKeepsTheContextAndSaysSo) {
  routeWorkspaces(Json::array({workspace("ws-c", "Acme", "client")}));
  run([this] { return controller->confirmMembership(); });
  EXPECT_EQ(controller->workspaceID(), "ws-a");
  EXPECT_EQ(controller->error(),
            "Join or create a workspace where you track time in Tallyvane, then try again.");
}

TEST_F(MembershipTest, AMembershipLossErrorStartsACheck) {
  routeWorkspaces(Json::array({workspace("ws-b", "Beta")}));
  EXPECT_FALSE(controller->followMembershipLoss(
      std::make_exception_ptr(TallyvaneAPIError::http(404, "RESOURCE_NOT_FOUND"))));
  EXPECT_TRUE(controller->followMembershipLoss(
      std::make_exception_ptr(TallyvaneAPIError::http(404, "WORKSPACE_NOT_FOUND"))));
  settleTasks();
  EXPECT_EQ(controller->workspaceID(), "ws-b");
}

TEST_F(MembershipTest, SwitchesAreRefusedForUnlistedCurrentOrBusyTargets) {
  bool result = true;
  run([&]() -> rt::Task<> { result = co_await controller->switchWorkspace("ws-x"); });
  EXPECT_FALSE(result);
  run([&]() -> rt::Task<> { result = co_await controller->switchWorkspace("ws-a"); });
  EXPECT_FALSE(result);
  goTo("ws-x");  // not listed even after the refresh
  EXPECT_EQ(controller->switchNotice(), std::nullopt);
  EXPECT_EQ(controller->switchCount(), 0);
  EXPECT_TRUE(announcer.spoken.empty());
  EXPECT_EQ(requestsTo("GET", contextPath("ws-x")).size(), 0U);
}

TEST_F(MembershipTest, ASwitchAnnouncesWhereTimersNowGo) {
  goTo("ws-b");
  EXPECT_EQ(controller->workspaceID(), "ws-b");
  EXPECT_EQ(controller->switchCount(), 1);
  ASSERT_TRUE(controller->switchNotice());
  EXPECT_EQ(controller->switchNotice()->title, "Switched to Beta");
  EXPECT_EQ(controller->switchNotice()->detail,
            "Timers and Auto Track on this computer now use this workspace.");
  EXPECT_FALSE(controller->switchNotice()->failed);
  EXPECT_EQ(announcer.spoken,
            (std::vector<std::string>{
                "Switched to Beta. Timers and Auto Track on this computer now use this workspace."}));
}

TEST_F(MembershipTest, ASwitchToTheRunningTimersWorkspaceNamesTheTimer) {
  RunningTimer timer;
  timer.projectName = "Website";
  timer.note = "  " + std::string(70, 'x') + "\n";
  timer.workspaceId = "ws-b";
  timers->running = timer;
  timers->start = timers->now - 3900.7;
  // A workspace that appears only after a refresh is still reached.
  routeWorkspaces(
      Json::array({workspace("ws-b", "Beta"), workspace("ws-a", "alpha"), workspace("ws-new", "New")}));
  routeContext("ws-new", "New");
  timers->running->workspaceId = "ws-new";
  goTo("ws-new");
  ASSERT_TRUE(controller->switchNotice());
  EXPECT_EQ(controller->switchNotice()->title, "Switched to New, where your timer is running");
  EXPECT_EQ(controller->switchNotice()->detail, std::string(59, 'x') + "\u2026 \u00b7 1h 5m");
}

TEST_F(MembershipTest, AFailedSwitchShowsAFailedNoticeAndKeepsTheWorkspace) {
  refuseContext("ws-b", 500, "INTERNAL_ERROR");
  goTo("ws-b");
  EXPECT_EQ(controller->workspaceID(), "ws-a");
  EXPECT_EQ(controller->switchCount(), 0);
  EXPECT_EQ(controller->workspaceError(), "Couldn\u2019t connect to Tallyvane. Try again.");
  ASSERT_TRUE(controller->switchNotice());
  EXPECT_TRUE(controller->switchNotice()->failed);
  EXPECT_EQ(controller->switchNotice()->title, "Couldn\u2019t connect to Tallyvane. Try again.");
  EXPECT_EQ(controller->switchNotice()->detail, std::nullopt);
  const Uuid first = controller->switchNotice()->id;

  // A refused switch to the current workspace shows the earlier failure again, as a new notice.
  goTo("ws-a");
  ASSERT_TRUE(controller->switchNotice());
  EXPECT_TRUE(controller->switchNotice()->failed);
  EXPECT_NE(controller->switchNotice()->id, first);
  EXPECT_EQ(announcer.spoken.size(), 2U);
}

}  // namespace
}  // namespace tallyvane::testing
