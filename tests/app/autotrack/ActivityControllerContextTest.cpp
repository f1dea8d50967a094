#include "ClassificationFixture.h"

namespace tallyvane::testing {
namespace {

constexpr const char* reconnectingNotice =
    "Your activity is saved on this computer. Tallyvane will reconnect automatically.";

class ContextTest : public ClassificationTest {
 protected:
  std::string key(const char* prefix) const { return prefix + *controller->accountNamespace(); }
  static Json betaProjects() {
    return Json::array({Json{{"id", "p-ws-a"}, {"name", "Project alpha"}, {"context", ""}},
                        Json{{"id", "p-new"}, {"name", "New"}, {"context", "Fresh"}}});
  }
  static std::vector<WorkProject> decoded(const Json& projects) {
    std::vector<WorkProject> list;
    for (const Json& project : projects)
      list.push_back(WorkProject::fromJson(project));
    return list;
  }
  bool contextHeld() const {
    for (const FakeTransport::Pending& waiting : transport->pending()) {
      if (waiting.request.url == origin + contextPath("ws-a"))
        return true;
    }
    return false;
  }
  void startDueRefresh() {
    executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(301));
    ActivityControllerAccess::refreshContextIfNeeded(*controller, false);
    ASSERT_TRUE(contextRefresh().running());
  }
};

TEST_F(ContextTest, TheSameProjectsChangeNothingButTheNameIsStillWritten) {
  capture(0);
  classify();
  // The refreshes after the context may republish observations and episodes; the projects are
  // what must not be published again.
  int projectChanges = 0;
  QObject::connect(controller.get(), &ActivityController::projectsChanged, [&] { ++projectChanges; });
  const std::optional<std::string> storedProjects = preferences.dataValue(key("projects."));
  routeContextWith("alpha renamed", alphaProjects());
  refreshContext();

  EXPECT_EQ(contextReads(), 2U);
  EXPECT_EQ(controller->workspaceName(), "alpha renamed");
  EXPECT_EQ(preferences.stringValue(key("workspace.")), "alpha renamed");
  EXPECT_EQ(controller->projects(), decoded(alphaProjects()));
  EXPECT_EQ(projectChanges, 0);
  EXPECT_EQ(preferences.dataValue(key("projects.")), storedProjects);
  EXPECT_EQ(classifier().cache().size(), 1U);
  EXPECT_EQ(store->count("reclassifyReview"), 1U);  // only the start-up refresh's first list
  EXPECT_EQ(contextRefresh().schedule().failures(), 0);
  EXPECT_EQ(contextRefresh().schedule().nextAttempt(), now() + 300);
}

TEST_F(ContextTest, ChangedProjectsAreStoredOnceAndEmptyTheAnswerCache) {
  capture(0);
  classify();
  ASSERT_EQ(classifier().cache().size(), 1U);
  const std::int64_t revision = controller->dataRevision();
  const std::vector<WorkProject> changed = decoded(betaProjects());
  const auto apply = [&] {
    run([&] {
      return controller->applyProjects(changed, ActivityControllerAccess::storeHandle(*controller),
                                       ActivityControllerAccess::connectionVersion(*controller));
    });
  };
  apply();
  EXPECT_EQ(controller->dataRevision(), revision + 1);
  EXPECT_EQ(controller->projects(), changed);
  EXPECT_TRUE(classifier().cache().empty());
  EXPECT_EQ(store->count("reclassifyReview"), 2U);
  EXPECT_EQ(StrictJson::parse(*preferences.dataValue(key("projects."))), betaProjects());

  // The same list again, or a list for an older connection, changes nothing.
  apply();
  run([&] {
    return controller->applyProjects(decoded(alphaProjects()),
                                     ActivityControllerAccess::storeHandle(*controller),
                                     ActivityControllerAccess::connectionVersion(*controller) - 1);
  });
  EXPECT_EQ(controller->dataRevision(), revision + 1);
  EXPECT_EQ(controller->projects(), changed);
  EXPECT_EQ(store->count("reclassifyReview"), 2U);
}

TEST_F(ContextTest, DeferredWorkIsTakenUpWithLegacyOnceAndClassificationsRetriedWhenDue) {
  // The first success of this collection (at start-up) took older deferred episodes along.
  EXPECT_EQ(store->legacyFlags(), std::vector<bool>{true});
  EXPECT_TRUE(contextRefresh().recoveredDeferredWork());
  EXPECT_EQ(store->count("retryFailedClassifications"), 1U);

  refreshContext();  // a later success after none failed
  refuseContext("ws-a", 503, "UNAVAILABLE");
  refreshContext();
  EXPECT_EQ(contextRefresh().schedule().failures(), 1);
  routeContext("ws-a", "alpha");
  refreshContext();  // a success after a failure
  EXPECT_EQ(store->legacyFlags(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(contextRefresh().schedule().failures(), 0);

  // Only the success after a failure retried them again.
  settleTasks();
  EXPECT_EQ(store->count("retryFailedClassifications"), 2U);
}

TEST_F(ContextTest, EightOutagesLeaveSevenFailuresAndClassificationWaitsAsLong) {
  refuseContext("ws-a", 503, "UNAVAILABLE");
  for (int i = 0; i < 8; ++i)
    refreshContext();
  EXPECT_EQ(contextReads(), 9U);
  EXPECT_EQ(contextRefresh().schedule().failures(), 7);
  EXPECT_EQ(contextRefresh().schedule().nextAttempt(), now() + 3600);
  EXPECT_EQ(classifier().blockedUntil(), now() + 3600);
  EXPECT_EQ(controller->error(), reconnectingNotice);
  EXPECT_EQ(ActivityControllerAccess::synchronizationError(*controller), reconnectingNotice);
  EXPECT_FALSE(ActivityControllerAccess::authenticationFailed(*controller));
}

TEST_F(ContextTest, ARetryAfterMovesTheBlockLaterButNeverEarlier) {
  transport->route("GET", contextPath("ws-a"),
                   FakeTransport::response(503, R"({"error":{"code":"UNAVAILABLE","message":"no"}})",
                                           {{"Retry-After", "900"}}));
  refreshContext();
  EXPECT_EQ(contextRefresh().schedule().nextAttempt(), now() + 900);
  EXPECT_EQ(classifier().blockedUntil(), now() + 900);

  // Classification now waits longer than the context does: the later block stays.
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(900));
  refuseClassify(503, "UNAVAILABLE", {{"Retry-After", "5000"}});
  capture(0);
  classify();
  const std::optional<Date> classificationBlock = classifier().blockedUntil();
  ASSERT_EQ(classificationBlock, now() + 5000);
  refreshContext();
  EXPECT_EQ(contextRefresh().schedule().nextAttempt(), now() + 900);
  EXPECT_EQ(classifier().blockedUntil(), classificationBlock);
}

TEST_F(ContextTest, ALostMembershipStartsOneCheckAndARefusedSessionLatches) {
  refuseContext("ws-a", 403, "CLIENT_READ_ONLY");
  const std::size_t before = workspaceReads();
  refreshContext();
  settle([&] { return workspaceReads() == before + 1; });
  executor.runUntilIdle();
  EXPECT_EQ(workspaceReads(), before + 1);
  EXPECT_EQ(controller->error(), std::nullopt);
  EXPECT_FALSE(ActivityControllerAccess::authenticationFailed(*controller));
  EXPECT_EQ(contextRefresh().schedule().failures(), 1);

  refuseContext("ws-a", 403, "FORBIDDEN");
  refreshContext();
  EXPECT_TRUE(ActivityControllerAccess::authenticationFailed(*controller));
  EXPECT_EQ(controller->error(), "Sign in to Tallyvane again to keep syncing activity.");
  EXPECT_EQ(workspaceReads(), before + 1);
  // No refresh starts while the session is refused, however late it is.
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::hours(2));
  ActivityControllerAccess::refreshContextIfNeeded(*controller, false);
  EXPECT_FALSE(contextRefresh().running());
}

TEST_F(ContextTest, TheRunningClassificationEndsBeforeTheContextIsRead) {
  transport->hold("POST", classifyPath());
  const Observation seen = capture(0);
  ActivityControllerAccess::classifyPending(*controller);
  settle([this] { return transport->pending().size() == 1; });
  transport->hold("GET", contextPath("ws-a"));
  startDueRefresh();
  // The classification was called off and had ended before the context was asked for.
  settle([this] { return contextHeld() && transport->pending().size() == 1; });
  EXPECT_FALSE(classifier().running());
  ActivityControllerAccess::classifyPending(*controller);  // nothing starts while the refresh runs
  EXPECT_FALSE(classifier().running());
  EXPECT_EQ(stored(seen.id).classification, std::nullopt);

  // At its end the refresh starts classification again.
  routeClassify(alphaProjects());
  transport->answer(
      transport->pending().front().ticket,
      FakeTransport::response(
          200,
          Json{{"workspace", {{"id", "ws-a"}, {"name", "alpha"}}}, {"projects", alphaProjects()}}.dump()));
  settle([&] { return idle() && stored(seen.id).classification.has_value(); });
}

TEST_F(ContextTest, ASwitchWhileTheContextIsReadDropsItsAnswer) {
  const std::string oldKey = key("workspace.");
  transport->hold("GET", contextPath("ws-a"));
  startDueRefresh();
  settle([this] { return contextHeld(); });
  run([this] { return controller->goToWorkspace("ws-b"); });
  settle([this] { return idle(); });
  EXPECT_EQ(controller->workspaceID(), "ws-b");
  EXPECT_EQ(controller->workspaceName(), "Beta");
  EXPECT_EQ(preferences.stringValue(oldKey), "alpha");
  EXPECT_FALSE(contextRefresh().running());
  EXPECT_EQ(controller->error(), std::nullopt);
}

TEST_F(ContextTest, ASuccessClearsOnlyItsOwnSentence) {
  refuseContext("ws-a", 503, "UNAVAILABLE");
  refreshContext();
  EXPECT_EQ(controller->error(), reconnectingNotice);
  routeContext("ws-a", "alpha");
  refreshContext();
  EXPECT_EQ(controller->error(), std::nullopt);
  EXPECT_EQ(ActivityControllerAccess::synchronizationError(*controller), std::nullopt);

  refuseContext("ws-a", 503, "UNAVAILABLE");
  refreshContext();
  // Another part of the controller shows its own sentence meanwhile.
  refuseContext("ws-b", 500, "INTERNAL_ERROR");
  run([this] { return controller->goToWorkspace("ws-b"); });
  ASSERT_EQ(controller->error(), "Couldn\u2019t connect to Tallyvane. Try again.");
  routeContext("ws-a", "alpha");
  refreshContext();
  EXPECT_EQ(ActivityControllerAccess::synchronizationError(*controller), std::nullopt);
  EXPECT_EQ(controller->error(), "Couldn\u2019t connect to Tallyvane. Try again.");
}

}  // namespace
}  // namespace tallyvane::testing
