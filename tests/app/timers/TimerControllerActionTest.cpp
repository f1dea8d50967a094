// Starting and stopping timers: the optimistic timer, the retries with one key, the reconciliation
// read and the failure texts.
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "TimerControllerFixture.h"
#include "activity/TallyvaneAPIError.h"
#include "foundation/NetworkError.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using testing::activeAnswer;
using testing::activePath;
using testing::okJson;
using testing::projectA;
using testing::projectB;
using testing::refusal;
using testing::timerJson;
using testing::timerOne;
using testing::timerTwo;
using Availability = TimerController::Availability;

constexpr char startPath[] = "/api/internal/workspaces/ws-1/timers/start";
const std::string stopPathLower =
    "/api/internal/workspaces/ws-1/timers/11111111-0000-4000-8000-000000000001/stop";

class TimerControllerActionTest : public ::testing::Test, public testing::TimerControllerFixture {
 protected:
  // Connected, the first read done, with `active` running on the service.
  TimerController& connected(std::optional<Json> active) {
    on(activePath, [active](const HttpRequest&) { return activeAnswer(active); });
    TimerController& timers = make();
    timers.connectSession(session, "ws-1");
    settle();
    return timers;
  }
};

TEST_F(TimerControllerActionTest, AStartRetriesTwiceWithOneKeyThenReconciles) {
  struct Case {
    const char* name;
    std::optional<Json> previous;                            // running before the start
    std::function<HttpResponse(const HttpRequest&)> active;  // the reconciliation read
    std::optional<std::string> text;
    std::optional<std::string> shownId;
  };
  const std::string generic = "Couldn’t start your timer. Try again.";
  const std::vector<Case> cases = {
      {"the service started it after all", std::nullopt,
       [](const HttpRequest&) {
         return activeAnswer(timerJson(timerTwo, "0a1b2c3d-0000-4000-8000-0000000000aa", 3));
       },
       std::nullopt, timerTwo},
      {"the previous timer still runs", timerJson(timerOne, projectA, 100),
       [](const HttpRequest&) { return activeAnswer(timerJson(timerOne, projectA, 110)); }, generic,
       timerOne},
      {"another project runs", std::nullopt,
       [](const HttpRequest&) { return activeAnswer(timerJson(timerTwo, projectB, 3)); }, generic, timerTwo},
      {"the read fails as well", timerJson(timerOne, projectA, 100),
       [](const HttpRequest&) { return refusal(503); }, generic, timerOne},
  };
  for (const Case& c : cases) {
    testing::TimerControllerFixture fixture;
    fixture.on(activePath, [c](const HttpRequest&) { return activeAnswer(c.previous); });
    TimerController& timers = fixture.make();
    timers.connectSession(fixture.session, "ws-1");
    fixture.settle();
    std::vector<std::string> keys;
    fixture.on(startPath, [&](const HttpRequest& request) {
      keys.push_back(request.value("Idempotency-Key").value_or(""));
      return refusal(503);
    });
    fixture.on(activePath, c.active);

    const auto result = fixture.startTimer(projectA, "Fix");
    fixture.executor.runUntilIdle();
    EXPECT_TRUE(timers.busy()) << c.name;
    ASSERT_TRUE(timers.timer()) << c.name;
    EXPECT_EQ(timers.timer()->note, "Fix") << c.name;
    EXPECT_EQ(timers.menuBarValues(fixture.now()).elapsedSeconds, 0) << c.name;
    const std::string optimisticId = timers.timer()->id;

    std::vector<double> times;  // when each attempt was sent
    std::vector<double> failed;
    for (int attempt = 0; attempt < 3; ++attempt) {
      fixture.executor.runUntilIdle();
      ASSERT_EQ(fixture.network.queued(), 1u) << c.name << " attempt " << attempt + 1;
      times.push_back(fixture.monotonicSeconds());
      fixture.executor.advance(200ms);
      failed.push_back(fixture.monotonicSeconds());
      fixture.network.runNext();
      fixture.executor.runUntilIdle();
      if (attempt < 2) {
        fixture.executor.advance(attempt == 0 ? 999ms : 2999ms);
        EXPECT_EQ(fixture.network.queued(), 0u) << c.name << " waits after attempt " << attempt + 1;
        fixture.executor.advance(1ms);
      }
    }
    ASSERT_EQ(times.size(), 3u) << c.name;
    EXPECT_DOUBLE_EQ(times[1], failed[0] + 1) << c.name;
    EXPECT_DOUBLE_EQ(times[2], failed[1] + 3) << c.name;
    EXPECT_EQ(keys, std::vector<std::string>(3, optimisticId))
        << c.name << ": one key, the optimistic timer's id";
    EXPECT_EQ(optimisticId.size(), 36u);

    fixture.settle();
    ASSERT_TRUE(result->has_value()) << c.name;
    EXPECT_EQ(**result, c.text) << c.name;
    EXPECT_EQ(timers.actionError(), c.text) << c.name;
    EXPECT_EQ(timers.timer() ? std::optional<std::string>(timers.timer()->id) : std::nullopt, c.shownId)
        << c.name;
    EXPECT_FALSE(timers.busy()) << c.name;
  }
}

TEST_F(TimerControllerActionTest, AStopReconcilesWithTheActiveTimer) {
  struct Case {
    const char* name;
    std::function<HttpResponse(const HttpRequest&)> stop;
    std::function<HttpResponse(const HttpRequest&)> active;
    std::optional<std::string> shownId;
    std::optional<std::string> text;
    bool readsFail = false;
  };
  const std::vector<Case> cases = {
      {"stopped",
       [](const HttpRequest&) {
         return okJson(Json{{"stoppedTimerId", timerOne}});
       },
       [](const HttpRequest&) { return activeAnswer(std::nullopt); }, std::nullopt, std::nullopt},
      {"not found and no timer runs", [](const HttpRequest&) { return refusal(404, "TIMER_NOT_FOUND"); },
       [](const HttpRequest&) { return activeAnswer(std::nullopt); }, std::nullopt, std::nullopt},
      {"another timer runs", [](const HttpRequest&) { return refusal(409, "TIMER_CONFLICT"); },
       [](const HttpRequest&) { return activeAnswer(timerJson(timerTwo, projectB, 4)); }, timerTwo,
       std::nullopt},
      {"the timer still runs", [](const HttpRequest&) { return refusal(409, "TIMER_VOIDED"); },
       [](const HttpRequest&) { return activeAnswer(timerJson(timerOne, projectA, 120)); }, timerOne,
       "That timer changed in Tallyvane. Check your timer."},
      {"unreachable, and so is the read",
       [](const HttpRequest&) -> HttpResponse {
         throw NetworkError(NetworkError::Code::cannotConnectToHost);
       },
       [](const HttpRequest&) -> HttpResponse {
         throw NetworkError(NetworkError::Code::cannotConnectToHost);
       },
       timerOne, "Couldn’t reach Tallyvane to stop your timer.", true},
  };
  for (const Case& c : cases) {
    testing::TimerControllerFixture fixture;
    fixture.on(activePath,
               [](const HttpRequest&) { return activeAnswer(timerJson(timerOne, projectA, 100)); });
    TimerController& timers = fixture.make();
    timers.connectSession(fixture.session, "ws-1");
    fixture.settle();
    ASSERT_TRUE(timers.timer()) << c.name;
    fixture.executor.advance(20s);
    fixture.on(stopPathLower, c.stop);
    fixture.on(activePath, c.active);

    timers.stop();
    EXPECT_FALSE(timers.timer()) << c.name << ": the timer goes at once";
    EXPECT_TRUE(timers.busy()) << c.name;
    for (int round = 0; round < 4; ++round) {
      fixture.settle();
      fixture.executor.advance(3s);
    }
    fixture.settle();
    EXPECT_EQ(timers.timer() ? std::optional<std::string>(timers.timer()->id) : std::nullopt, c.shownId)
        << c.name;
    EXPECT_EQ(timers.actionError(), c.text) << c.name;
    EXPECT_FALSE(timers.busy()) << c.name;
    if (c.readsFail) {
      EXPECT_EQ(timers.menuBarValues(fixture.now()).elapsedSeconds, 100 + 20 + 12)
          << c.name << ": restored, counting from its old start";
    }
  }
}

TEST_F(TimerControllerActionTest, AStartWhoseRetriesOutlastADisconnectDropsItsOutcome) {
  for (const bool lastAttemptStarts : {true, false}) {
    SCOPED_TRACE(lastAttemptStarts ? "the last attempt starts the timer" : "every attempt fails");
    testing::TimerControllerFixture fixture;
    TimerController& timers = fixture.make();
    timers.connectSession(fixture.session, "ws-1");
    fixture.settle();
    int attempts = 0;
    fixture.on(startPath, [&attempts, lastAttemptStarts](const HttpRequest&) {
      ++attempts;
      return attempts == 3 && lastAttemptStarts ? okJson(timerJson(timerTwo, projectA, 0)) : refusal(503);
    });
    const auto result = fixture.startTimer(projectA);
    fixture.settle();
    ASSERT_EQ(attempts, 1);
    timers.disconnectSession();
    const std::size_t activeReads = fixture.requestsTo(activePath).size();
    for (const auto wait : {1s, 3s}) {
      fixture.executor.advance(wait);
      fixture.settle();
    }
    EXPECT_EQ(attempts, 3) << "a disconnect does not stop the attempts";
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, std::nullopt);
    EXPECT_FALSE(timers.timer());
    EXPECT_FALSE(timers.busy());
    EXPECT_EQ(timers.actionError(), std::nullopt);
    EXPECT_EQ(fixture.requestsTo(activePath).size(), activeReads) << "and no reconciliation follows";
  }
}

TEST_F(TimerControllerActionTest, AStopGoesToTheTimersOwnWorkspaceWithOneKeyAcrossItsRetries) {
  TimerController& timers = connected(timerJson(timerOne, projectA, 100, std::nullopt, "ws-2"));
  ASSERT_TRUE(timers.timer());
  std::vector<std::string> keys;
  on("/api/internal/workspaces/ws-2/timers/11111111-0000-4000-8000-000000000001/stop",
     [&keys](const HttpRequest& request) {
       keys.push_back(request.value("Idempotency-Key").value_or(""));
       return keys.size() < 3 ? refusal(503) : okJson(Json{{"stoppedTimerId", timerOne}});
     });
  on(activePath, [](const HttpRequest&) { return activeAnswer(std::nullopt); });
  timers.stop();
  for (const auto wait : {1s, 3s}) {
    settle();
    executor.advance(wait);
  }
  settle();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].size(), 36u);
  EXPECT_EQ(keys, std::vector<std::string>(3, keys[0]));
  EXPECT_TRUE(requestsTo(stopPathLower).empty()) << "never to the controller's own workspace";
  EXPECT_FALSE(timers.timer());
  EXPECT_FALSE(timers.busy());
  EXPECT_EQ(timers.actionError(), std::nullopt);
}

TEST_F(TimerControllerActionTest, ARefusedSessionHidesTheRestoredTimer) {
  TimerController& timers = connected(timerJson(timerOne, projectA, 100));
  on(startPath, [](const HttpRequest&) { return refusal(401, "AUTHENTICATION_REQUIRED"); });
  const auto result = startTimer(projectB);
  settle();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ(**result, "Sign in to Tallyvane again to start timers.");
  EXPECT_EQ(requestsTo(startPath).size(), 1u) << "401 is not retried";
  EXPECT_FALSE(timers.timer()) << "the restored timer is hidden by the refusal";
  EXPECT_EQ(timers.availability(), Availability::reconnect);
}

TEST_F(TimerControllerActionTest, FailureTextsFollowTheTable) {
  struct Case {
    std::function<HttpResponse(const HttpRequest&)> answer;
    std::string text;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {[](const HttpRequest&) { return refusal(403, "CLIENT_READ_ONLY"); },
       "This workspace doesn’t track time. Choose another in the Tallyvane window.", 1},
      {[](const HttpRequest&) { return refusal(403, "FORBIDDEN"); }, "Couldn’t start your timer. Try again.",
       1},
      {[](const HttpRequest&) { return refusal(404, "PROJECT_NOT_FOUND"); },
       "That project isn’t available to you anymore.", 1},
      {[](const HttpRequest&) { return refusal(409, "IDEMPOTENCY_CONFLICT"); },
       "Your timer changed in Tallyvane. Try again.", 1},
      {[](const HttpRequest&) { return refusal(429, "RATE_LIMITED"); },
       "Tallyvane is busy. Try again in a moment.", 1},
      {[](const HttpRequest&) { return refusal(400); }, "Couldn’t start your timer. Try again.", 1},
      {[](const HttpRequest&) { return refusal(408); }, "Couldn’t start your timer. Try again.", 3},
  };
  for (const Case& c : cases) {
    testing::TimerControllerFixture fixture;
    TimerController& timers = fixture.make();
    timers.connectSession(fixture.session, "ws-1");
    fixture.settle();
    fixture.on(startPath, c.answer);
    const auto result = fixture.startTimer(projectA);
    for (int round = 0; round < 3; ++round) {
      fixture.settle();
      fixture.executor.advance(3s);
    }
    ASSERT_TRUE(result->has_value()) << c.text;
    EXPECT_EQ(**result, c.text);
    EXPECT_EQ(fixture.requestsTo(startPath).size(), c.requests) << c.text;
  }

  // A note the client refuses before sending is not retried, and the controller's own text applies.
  testing::TimerControllerFixture fixture;
  TimerController& timers = fixture.make();
  timers.connectSession(fixture.session, "ws-1");
  fixture.settle();
  const auto result = fixture.startTimer(projectA, std::string(501, 'x'));
  fixture.settle();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ(**result, "Couldn’t start your timer. Try again.");
  EXPECT_TRUE(fixture.requestsTo(startPath).empty());
}

TEST_F(TimerControllerActionTest, AFailureTextExpiresAfterAMinuteOrWithTheNextAction) {
  TimerController& timers = connected(timerJson(timerOne, projectA, 100));
  on(stopPathLower, [](const HttpRequest&) { return refusal(400); });
  on(activePath, [](const HttpRequest&) { return activeAnswer(timerJson(timerOne, projectA, 100)); });
  timers.stop();
  settle();
  const std::optional<std::string> text = "Couldn’t stop your timer. Try again.";
  ASSERT_EQ(timers.actionError(), text);
  executor.advance(59'999ms);
  EXPECT_EQ(timers.actionError(), text);
  executor.advance(1ms);
  EXPECT_EQ(timers.actionError(), std::nullopt);

  timers.stop();
  settle();
  ASSERT_EQ(timers.actionError(), text);
  executor.advance(30s);
  on(stopPathLower, [](const HttpRequest&) { return okJson(Json{{"stoppedTimerId", timerOne}}); });
  QSignalSpy errorSpy(&timers, &TimerController::actionErrorChanged);
  timers.stop();
  EXPECT_EQ(timers.actionError(), std::nullopt) << "a new action clears the text at once";
  settle();
  executor.advance(60s);
  EXPECT_EQ(errorSpy.count(), 1) << "and the old expiry does nothing more";
}

TEST_F(TimerControllerActionTest, GuardsAndListsWithoutAConnection) {
  TimerController& timers = make();
  const auto result = startTimer(projectA);
  executor.runUntilIdle();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ(**result, "Tallyvane is still saving your last change.");
  EXPECT_FALSE(timers.busy());

  auto failure = std::make_shared<std::exception_ptr>();
  scope->spawn([&timers, failure]() -> rt::Task<> {
    try {
      (void)co_await timers.clients();
    } catch (...) {
      *failure = std::current_exception();
    }
  });
  executor.runUntilIdle();
  EXPECT_TRUE(testing::holds<TallyvaneAPIError>(*failure));
  EXPECT_TRUE(transport->requests().empty());
}

}  // namespace
}  // namespace tallyvane
