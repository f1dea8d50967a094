#include <chrono>

#include "EpisodeWorkFixture.h"

namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

class SyncWorkerTest : public EpisodeWorkTest {};

TEST_F(SyncWorkerTest, SendsDeletionsAndEpisodesInBatchesAndHandsEachBatchsIconsOn) {
  routeSync(
      [](std::size_t batch) { return std::vector<std::string>{"org.example.app" + std::to_string(batch)}; });
  makeConnected([](const std::filesystem::path& path) {
    seedEpisodes(path, 30, ActivityEpisodeState::complete);
    seedDeletions(path, 12);
  });
  ActivityControllerAccess::syncPending(*controller);
  settleWorkers();

  EXPECT_EQ(sentBatches(), (std::vector<SyncBatch>{{10, 10}, {2, 18}, {0, 2}}));
  EXPECT_TRUE(store->pendingEpisodeSync(20).empty());
  EXPECT_TRUE(store->pendingEpisodeDeletions(10).empty());
  EXPECT_EQ(ActivityControllerAccess::sync(*controller).iconUploader().offeredIcons(),
            (std::set<std::string>{"org.example.app0", "org.example.app1", "org.example.app2"}));
  EXPECT_EQ(ActivityControllerAccess::sync(*controller).failures(), 0);
}

TEST_F(SyncWorkerTest, NothingPendingSendsNothing) {
  routeSync();
  makeConnected(nullptr);
  ActivityControllerAccess::syncPending(*controller);
  settleWorkers();
  EXPECT_TRUE(sentBatches().empty());
}

struct SyncFailureCase {
  int status;
  const char* code;
  double delay;
  bool latches;
};

class SyncFailureTest : public EpisodeWorkTest, public ::testing::WithParamInterface<SyncFailureCase> {};

TEST_P(SyncFailureTest, HoldsTheNextRunBackAndOnlyAuthenticationLatches) {
  const SyncFailureCase failure = GetParam();
  transport->route("POST", syncPath(),
                   FakeTransport::response(
                       failure.status, Json{{"error", {{"code", failure.code}, {"message", "no"}}}}.dump()));
  makeConnected(
      [](const std::filesystem::path& path) { seedEpisodes(path, 1, ActivityEpisodeState::complete); });
  ActivityControllerAccess::syncPending(*controller);
  settleWorkers();

  EXPECT_EQ(ActivityControllerAccess::sync(*controller).failures(), 1);
  EXPECT_EQ(ActivityControllerAccess::sync(*controller).retryAfter() - now(), failure.delay);
  EXPECT_EQ(store->pendingEpisodeSync(20).size(), 1U);
  // The latch shows in the summary worker, which no longer starts.
  ActivityControllerAccess::summarizePending(*controller);
  EXPECT_EQ(static_cast<bool>(ActivityControllerAccess::summaryWorker(*controller)), !failure.latches);
  settleWorkers();
}

INSTANTIATE_TEST_SUITE_P(Statuses, SyncFailureTest,
                         ::testing::Values(SyncFailureCase{503, "UNAVAILABLE", 60, false},
                                           SyncFailureCase{400, "INVALID_REQUEST", 300, false},
                                           SyncFailureCase{401, "UNAUTHORIZED", 300, true}));

TEST_F(SyncWorkerTest, WaitsOutTheDelayAndAnAcceptedBatchClearsTheBackOff) {
  transport->route(
      "POST", syncPath(),
      FakeTransport::response(503, Json{{"error", {{"code", "UNAVAILABLE"}, {"message", "no"}}}}.dump()));
  makeConnected(
      [](const std::filesystem::path& path) { seedEpisodes(path, 1, ActivityEpisodeState::complete); });
  ActivityControllerAccess::syncPending(*controller);
  settleWorkers();
  ASSERT_EQ(ActivityControllerAccess::sync(*controller).failures(), 1);
  const std::size_t failedRequests = requestCount(syncPath());

  routeSync();
  executor.advance(59s);
  ActivityControllerAccess::syncPending(*controller);
  settleWorkers();
  EXPECT_EQ(requestCount(syncPath()), failedRequests);

  executor.advance(1s);
  ActivityControllerAccess::syncPending(*controller);
  settleWorkers();
  EXPECT_EQ(sentBatches(), (std::vector<SyncBatch>{{0, 1}}));
  EXPECT_EQ(ActivityControllerAccess::sync(*controller).failures(), 0);
  EXPECT_EQ(ActivityControllerAccess::sync(*controller).retryAfter(), Date::distantPast());
}

TEST_F(SyncWorkerTest, AnAnswerAfterAWorkspaceSwitchIsNotRecorded) {
  transport->hold("POST", syncPath());
  makeConnected(
      [](const std::filesystem::path& path) { seedEpisodes(path, 1, ActivityEpisodeState::complete); });
  ActivityControllerAccess::syncPending(*controller);
  settle([this] { return transport->pending().size() == 1; });
  const std::shared_ptr<ActivityStore> first = store;
  // The new workspace's store (seeded alike) syncs on its own, and its service accepts.
  transport->route(
      "POST", "/api/internal/workspaces/ws-b/activity/sync",
      FakeTransport::response(200, R"({"accepted":1,"deleted":0,"missingApplicationIcons":[]})"));
  connect(ada, "ws-b");
  // The switch stops the worker; a call still held gets its answer all the same.
  for (const FakeTransport::Pending& held : transport->pending())
    transport->answer(held.ticket, FakeTransport::response(
                                       200, R"({"accepted":1,"deleted":0,"missingApplicationIcons":[]})"));
  settleWorkers();

  EXPECT_EQ(first->pendingEpisodeSync(20).size(), 1U);
  EXPECT_EQ(ActivityControllerAccess::sync(*controller).failures(), 0);
}

}  // namespace
}  // namespace tallyvane::testing
