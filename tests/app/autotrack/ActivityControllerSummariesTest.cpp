#include <algorithm>

#include "EpisodeWorkFixture.h"
#include "foundation/NetworkError.h"

namespace tallyvane::testing {
namespace {

using Kind = ActivityEpisodeRetryKind;

class SummaryWorkerTest : public EpisodeWorkTest {
 protected:
  void seedQueued(int count, const std::set<int>& privateOnes = {}) {
    makeConnected([count, privateOnes, seeded = false](const std::filesystem::path& path) mutable {
      // Only the first workspace's store holds episodes.
      if (!std::exchange(seeded, true))
        seedEpisodes(path, count, ActivityEpisodeState::queued, privateOnes);
    });
  }
  // The stored episode `n` of `of` once it is queued again.
  ActivityEpisode requeued(const std::shared_ptr<ActivityStore>& of, int n) {
    std::optional<ActivityEpisode> found;
    settle([&] {
      for (const ActivityEpisode& episode : of->episodes()) {
        if (episode.id == episodeNumber(n) && episode.state == ActivityEpisodeState::queued &&
            episode.retryKind)
          found = episode;
      }
      return found.has_value();
    });
    return found.value_or(ActivityEpisode{});
  }
};

struct FailureCase {
  const char* name;
  std::function<HttpResponse(const HttpRequest&)> answer;
  Kind kind;
  std::optional<double> wait;  // when the episode is offered again, from now
  std::int64_t attempts;       // availability and transport failures do not use one up
};

HttpResponse refusal(int status, const char* code, std::vector<HttpHeaderField> headers = {}) {
  return FakeTransport::response(status, Json{{"error", {{"code", code}, {"message", "no"}}}}.dump(),
                                 std::move(headers));
}

class SummaryFailureTest : public SummaryWorkerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SummaryFailureTest, DefersTheEpisodeWithTheKindOfItsFailure) {
  transport->route("POST", summarizePath(), GetParam().answer);
  seedQueued(1);
  ActivityControllerAccess::summarizePending(*controller);
  settleWorkers();

  const ActivityEpisode episode = requeued(store, 1);
  EXPECT_EQ(episode.retryKind, GetParam().kind);
  EXPECT_EQ(episode.attempts, GetParam().attempts);
  if (GetParam().wait) {
    ASSERT_TRUE(episode.nextAttempt.has_value());
    EXPECT_EQ(*episode.nextAttempt - now(), *GetParam().wait);
  }
  EXPECT_EQ(controller->episodes(), store->episodes());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SummaryFailureTest,
    ::testing::Values(FailureCase{"TooManyRequests",
                                  [](const HttpRequest&) {
                                    return refusal(429, "RATE_LIMITED", {{"Retry-After", "120"}});
                                  },
                                  Kind::availability, 120.0, 0},
                      FailureCase{"Unreachable",
                                  [](const HttpRequest&) -> HttpResponse {
                                    throw NetworkError(NetworkError::Code::cannotConnectToHost);
                                  },
                                  Kind::transport, 60.0, 0},
                      FailureCase{"BadRequest",
                                  [](const HttpRequest&) { return refusal(400, "INVALID_REQUEST"); },
                                  Kind::processing, std::nullopt, 1},
                      // An answer for another revision is refused like a result the store will not take.
                      FailureCase{"AnswerNotFittingTheRequest",
                                  [](const HttpRequest& request) {
                                    Json body =
                                        StrictJson::parse(EpisodeWorkTest::summaryAnswer(request).body);
                                    body["revision"] = std::string(64, 'f');
                                    return FakeTransport::response(200, body.dump());
                                  },
                                  Kind::processing, std::nullopt, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SummaryWorkerTest, CompletesEachEpisodeAndStartsTheSyncRightAfterIt) {
  transport->route("POST", summarizePath(), summaryAnswer);
  routeSync();
  seedQueued(2);
  ActivityControllerAccess::summarizePending(*controller);
  settleWorkers();

  EXPECT_EQ(storedEpisode(1).state, ActivityEpisodeState::complete);
  EXPECT_EQ(storedEpisode(2).state, ActivityEpisodeState::complete);
  EXPECT_EQ(storedEpisode(2).result->title, "Reviewed the notes");
  ASSERT_EQ(controller->episodes().size(), 2U);
  EXPECT_EQ(controller->episodes().back().state, ActivityEpisodeState::complete);

  std::vector<std::string> calls;
  for (const HttpRequest& request : transport->requests()) {
    if (request.url == origin + summarizePath())
      calls.push_back("summarize");
    else if (request.url == origin + syncPath())
      calls.push_back("sync");
  }
  ASSERT_GE(calls.size(), 3U);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"summarize", "sync", "summarize"}));
}

// The store's list leaves the screen text in the records; the request reads it from them.
TEST_F(SummaryWorkerTest, TheRequestCarriesTheScreenTextOfItsRecords) {
  transport->route("POST", summarizePath(), summaryAnswer);
  routeSync();
  seedQueued(1);
  ActivityControllerAccess::summarizePending(*controller);
  settleWorkers();

  EXPECT_EQ(storedEpisode(1).state, ActivityEpisodeState::complete);
  std::size_t summaries = 0;
  for (const HttpRequest& request : transport->requests()) {
    if (request.url == origin + summarizePath()) {
      ++summaries;
      const Json samples = StrictJson::parse(request.body);
      EXPECT_NE(samples.dump().find("\"screenText\":\"some text\""), std::string::npos) << request.body;
    }
  }
  EXPECT_EQ(summaries, 1U);
}

TEST_F(SummaryWorkerTest, AnEpisodeWhoseRequestCannotBeBuiltIsSetAsideAndTheNextOneSummarised) {
  transport->route("POST", summarizePath(), summaryAnswer);
  routeSync();
  // The newer episode's observation turned private after the episode was made.
  seedQueued(2, {2});
  ActivityControllerAccess::summarizePending(*controller);
  settleWorkers();

  EXPECT_EQ(storedEpisode(1).state, ActivityEpisodeState::complete);
  const ActivityEpisode setAside = storedEpisode(2);
  EXPECT_EQ(setAside.state, ActivityEpisodeState::queued);
  EXPECT_EQ(setAside.retryKind, Kind::processing);
  EXPECT_EQ(setAside.attempts, 1);
  ASSERT_TRUE(setAside.nextAttempt.has_value());
  EXPECT_GT(*setAside.nextAttempt, now());
  EXPECT_EQ(requestCount(summarizePath()), 1U);
}

TEST_F(SummaryWorkerTest, AWorkspaceSwitchDuringTheCallDefersTheEpisodeInItsOwnStoreAndPublishesNothing) {
  transport->hold("POST", summarizePath());
  seedQueued(1);
  ActivityControllerAccess::summarizePending(*controller);
  settle([this] { return transport->pending().size() == 1; });
  const std::shared_ptr<ActivityStore> first = store;
  connect(ada, "ws-b");
  ASSERT_EQ(controller->workspaceID(), "ws-b");
  // The switch stops the worker; a call still held gets its answer all the same.
  for (const FakeTransport::Pending& held : transport->pending())
    transport->answer(held.ticket, summaryAnswer(held.request));
  settleWorkers();

  EXPECT_EQ(requeued(first, 1).retryKind, Kind::processing);
  EXPECT_TRUE(controller->episodes().empty());
}

TEST_F(SummaryWorkerTest, AStoppedRunStillHandsItsEpisodeBack) {
  transport->hold("POST", summarizePath());
  seedQueued(1);
  ActivityControllerAccess::summarizePending(*controller);
  settle([this] { return transport->pending().size() == 1; });
  ActivityControllerAccess::summaryWorker(*controller).cancel();
  settleWorkers();

  EXPECT_EQ(requeued(store, 1).retryKind, Kind::processing);
}

}  // namespace
}  // namespace tallyvane::testing
