#include <QSignalSpy>

#include "EpisodeWorkFixture.h"
#include "app/onboarding/ActivityOnboardingModel.h"
#include "app/settings/ActivitySettingsModel.h"
#include "foundation/Cancelled.h"

namespace tallyvane::testing {
namespace {

const std::string entryID = "0F0E0D0C-0B0A-4908-8706-050403020100";

TimerEntry completedEntry() {
  TimerEntry entry;
  entry.id = entryID;
  entry.status = "completed";
  entry.startedAt = Date(789'000'000);
  entry.endedAt = Date(789'003'600);
  return entry;
}

std::string entryPath(const std::string& workspace) {
  return "/api/internal/workspaces/" + workspace + "/time-entries/" + entryID;
}

class EditsTest : public EpisodeWorkTest {
 protected:
  void routeEdits(const std::string& workspace) {
    routeService();
    transport->route(
        "PATCH", entryPath(workspace),
        FakeTransport::response(200, Json{{"entryId", entryID}, {"status", "completed"}}.dump()));
    transport->route("DELETE", entryPath(workspace),
                     FakeTransport::response(200, Json{{"entryId", entryID}, {"status", "voided"}}.dump()));
  }
  // The error an edit ends with; none for success.
  std::exception_ptr edit(bool deleting, std::optional<std::string> workspace) {
    std::exception_ptr failure;
    run([&]() -> rt::Task<> {
      try {
        if (deleting)
          co_await controller->deleteTimer(completedEntry(), workspace);
        else
          co_await controller->updateTimer(completedEntry(), {Date(789'000'060), Date(789'003'600)},
                                           workspace);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    return failure;
  }
  static bool isMissingToken(const std::exception_ptr& failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const TallyvaneAPIError& error) {
      return error.kind() == TallyvaneAPIError::Kind::missingToken;
    } catch (...) {
      return false;
    }
  }
  std::size_t editRequests() const {
    std::size_t count = 0;
    for (const HttpRequest& request : transport->requests()) {
      if (request.url.find("/time-entries/") != std::string::npos)
        ++count;
    }
    return count;
  }
};

TEST_F(EditsTest, EditsAreRefusedUnlessSignedInInTheWorkspaceTheyWereMadeFor) {
  routeEdits("ws-a");
  make();
  for (bool deleting : {false, true}) {
    EXPECT_TRUE(isMissingToken(edit(deleting, "ws-a"))) << "signed out";
  }
  connect(ada, "ws-a");
  ASSERT_TRUE(controller->connected());
  for (bool deleting : {false, true}) {
    EXPECT_TRUE(isMissingToken(edit(deleting, std::nullopt))) << "no workspace given";
    EXPECT_TRUE(isMissingToken(edit(deleting, "ws-b"))) << "another workspace";
  }
  EXPECT_EQ(editRequests(), 0U);
  EXPECT_TRUE(timers->refreshes.empty());

  run([this] { return controller->shutdown(); });
  EXPECT_TRUE(isMissingToken(edit(false, "ws-a"))) << "quitting";
  std::optional<std::vector<TimerEntry>> loaded{std::vector<TimerEntry>{}};
  run([&]() -> rt::Task<> { loaded = co_await controller->timerEntries({Date(0), Date(86'400)}); });
  EXPECT_FALSE(loaded.has_value());
  EXPECT_EQ(editRequests(), 0U);
}

TEST_F(EditsTest, EachEditAsksTheTimersForAFullReadAfterTheChange) {
  routeEdits("ws-a");
  make();
  connect(ada, "ws-a");
  for (bool deleting : {false, true}) {
    const std::exception_ptr failure = edit(deleting, "ws-a");
    try {
      if (failure)
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
  }
  settleTasks();
  EXPECT_EQ(editRequests(), 2U);
  EXPECT_EQ(timers->refreshes, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}}));
}

TEST_F(EditsTest, ARefusedEditReachesTheCallerUnchangedWithoutARead) {
  routeService();
  transport->route("PATCH", entryPath("ws-a"),
                   FakeTransport::response(409, R"({"error":{"code":"ENTRY_LOCKED","message":"no"}})"));
  make();
  connect(ada, "ws-a");
  const std::exception_ptr failure = edit(false, "ws-a");
  ASSERT_NE(failure, nullptr);
  EXPECT_FALSE(isMissingToken(failure));
  settleTasks();
  EXPECT_TRUE(timers->refreshes.empty());
}

TEST_F(EditsTest, DeletingActivityNeedsTheStoreOfTheSameWorkspace) {
  makeConnected(
      [](const std::filesystem::path& path) { seedEpisodes(path, 2, ActivityEpisodeState::complete); });
  const std::vector<ActivitySession> sessions =
      ActivitySession::group(store->episodes().toVector(), {Date(base), Date(base + 86'400)}, 60, 1);
  ASSERT_EQ(sessions.size(), 2U);

  for (const std::optional<std::string>& other :
       {std::optional<std::string>("ws-b"), std::optional<std::string>()}) {
    bool cancelled = false;
    run([&]() -> rt::Task<> {
      try {
        co_await controller->deleteActivity(sessions[0], other);
      } catch (const Cancelled&) {
        cancelled = true;
      }
    });
    EXPECT_TRUE(cancelled);
  }
  EXPECT_EQ(store->episodes().size(), 2U);

  run([&] { return controller->deleteActivity(sessions[0], "ws-a"); });
  ASSERT_EQ(store->episodes().size(), 1U);
  EXPECT_EQ(store->episodes().front().id, episodeNumber(2));
  EXPECT_EQ(store->pendingEpisodeDeletions(10), (std::vector<Uuid>{episodeNumber(1)}));
}

TEST_F(EditsTest, OnboardingPostponesAndCancelsThroughTheController) {
  make();
  ActivityOnboardingModel onboarding(*controller);
  QSignalSpy changed(&onboarding, &OnboardingModel::changed);
  for (int time = 0; time < 2; ++time)
    onboarding.postponeAutoTrack();
  EXPECT_TRUE(onboarding.autoTrackPostponed());
  EXPECT_EQ(preferences.boolValue("autoTrackPostponed"), true);
  EXPECT_GE(changed.count(), 2);

  controller->beginSignIn();
  onboarding.cancelSignIn();
  EXPECT_FALSE(onboarding.signingIn());
  EXPECT_FALSE(controller->signInPending());
  onboarding.cancelSignIn();
  EXPECT_FALSE(onboarding.signingIn());
}

TEST_F(EditsTest, SettingsReadAndWriteTheControllersValues) {
  make();
  ActivitySettingsModel settings(*controller);
  QSignalSpy changed(&settings, &SettingsModel::changed);
  settings.setToggle(Settings::keepScreenshots, true);
  settings.setExclusions("org.example.one");
  EXPECT_TRUE(controller->settings().value(Settings::keepScreenshots));
  EXPECT_EQ(controller->exclusions(), "org.example.one");
  EXPECT_EQ(settings.exclusions(), "org.example.one");
  EXPECT_EQ(changed.count(), 2);
  // Writing changes the shown values only: saving settings stores them.
  EXPECT_FALSE(preferences.boolValue("keepScreenshots").has_value());
}

TEST_F(EditsTest, WindowModelsFollowTheControllerButNotItsStoredActivity) {
  make();
  ActivityOnboardingModel onboarding(*controller);
  ActivitySettingsModel settings(*controller);
  QSignalSpy onboardingChanged(&onboarding, &OnboardingModel::changed);
  QSignalSpy settingsChanged(&settings, &SettingsModel::changed);
  // Each tick publishes these; neither window shows them.
  Q_EMIT controller->observationsChanged();
  Q_EMIT controller->episodesChanged();
  Q_EMIT controller->classificationStatusChanged();
  EXPECT_EQ(onboardingChanged.count(), 0);
  EXPECT_EQ(settingsChanged.count(), 0);
  for (auto signal : {&ActivityController::connectedChanged, &ActivityController::errorChanged,
                      &ActivityController::statusChanged, &ActivityController::loginEnabledChanged}) {
    const auto before = onboardingChanged.count();
    Q_EMIT(controller.get()->*signal)();
    EXPECT_EQ(onboardingChanged.count(), before + 1);
    EXPECT_EQ(settingsChanged.count(), before + 1);
  }
}

struct OrderCase {
  const char* name;
  Json listed;
  std::vector<std::string> expected;
};

class WorkspaceOrderTest : public AutoTrackTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(WorkspaceOrderTest, TrackingWorkspacesAreSortedByNameStablyWithoutClients) {
  routeWorkspaces(GetParam().listed);
  make();
  std::vector<TallyvaneWorkspaceChoice> list;
  run([&]() -> rt::Task<> { list = co_await controller->trackingWorkspaces(ada); });
  std::vector<std::string> ids;
  for (const TallyvaneWorkspaceChoice& choice : list)
    ids.push_back(choice.id);
  EXPECT_EQ(ids, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WorkspaceOrderTest,
    ::testing::Values(
        OrderCase{
            "DigitsByValue",
            Json::array({workspace("a10", "Team 10"), workspace("a9", "Team 9"), workspace("a2", "Team 2")}),
            {"a2", "a9", "a10"}},
        OrderCase{
            "SameNamesKeepTheServicesOrder",
            Json::array({workspace("s2", "Studio"), workspace("b", "Bakery"), workspace("s1", "Studio")}),
            {"b", "s2", "s1"}},
        OrderCase{"ClientsLeftOut",
                  Json::array({workspace("c", "Acme", "client"), workspace("o", "Own", "owner")}),
                  {"o"}},
        OrderCase{"NothingToTrack", Json::array({workspace("c", "Acme", "client")}), {}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tallyvane::testing
