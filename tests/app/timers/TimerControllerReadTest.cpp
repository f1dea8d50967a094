// The timer controller's connection, coalesced reads, shown timer and read failures, on virtual time
// with the service's answers held in a hand-run pool.
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "TimerControllerFixture.h"
#include "foundation/NetworkError.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using testing::activeAnswer;
using testing::activePath;
using testing::okJson;
using testing::refusal;
using testing::timerJson;
using Availability = TimerController::Availability;

constexpr char summaryPath[] = "/api/internal/workspaces/ws-1/mobile/summary";
constexpr char recentPath[] = "/api/internal/workspaces/ws-1/time-entries";

class TimerControllerReadTest : public ::testing::Test, public testing::TimerControllerFixture {
 protected:
  // Connects and lets the first read finish with a timer that has run `elapsed` seconds.
  TimerController& connected(std::int64_t elapsed = 100) {
    on(activePath, [elapsed](const HttpRequest&) {
      return activeAnswer(timerJson(testing::timerOne, testing::projectA, elapsed));
    });
    TimerController& timers = make();
    timers.connectSession(session, "ws-1");
    settle();
    return timers;
  }
};

TEST_F(TimerControllerReadTest, RefreshesDuringAReadFoldIntoOneFullRead) {
  TimerController& timers = connected();
  EXPECT_EQ(paths(), (std::vector<std::string>{activePath, summaryPath, recentPath}));
  EXPECT_NE(requestsTo(summaryPath).back().url.find("Europe"), std::string::npos);

  executor.advance(10s);
  const auto partial = refresh(false);
  executor.runUntilIdle();
  ASSERT_EQ(network.queued(), 1u) << "a partial read within a minute asks for the timer only";
  const auto first = refresh(false);
  const auto full = refresh(true);
  const auto second = refresh(false);
  executor.runUntilIdle();
  EXPECT_TRUE(*first && *full && *second) << "folded requests return at once";
  EXPECT_FALSE(*partial);

  timeZone = "America/Sao_Paulo";
  settle();
  EXPECT_TRUE(*partial);
  EXPECT_EQ(paths(), (std::vector<std::string>{activePath, summaryPath, recentPath, activePath, activePath,
                                               summaryPath, recentPath}))
      << "exactly one further read, and it is full";
  EXPECT_NE(requestsTo(summaryPath).back().url.find("Sao_Paulo"), std::string::npos)
      << "the time zone is read again for every read";
  EXPECT_EQ(timers.availability(), Availability::ready);
}

TEST_F(TimerControllerReadTest, ADisconnectDuringAReadDropsItAndTheNextConnectionsReadFollows) {
  on(activePath, [](const HttpRequest&) { return refusal(500); });
  TimerController& timers = make();
  timers.connectSession(session, "ws-1");
  executor.runUntilIdle();
  ASSERT_EQ(network.queued(), 2u);

  timers.disconnectSession();
  timers.connectSession(session, "ws-2");
  QSignalSpy availability(&timers, &TimerController::availabilityChanged);
  executor.runUntilIdle();
  ASSERT_TRUE(network.runNext());  // the old read's timer request fails with 500
  executor.runUntilIdle();
  EXPECT_EQ(availability.count(), 0) << "nothing of the old read is applied or recorded";
  EXPECT_EQ(timers.availability(), Availability::loading);

  on(activePath, [](const HttpRequest&) {
    return activeAnswer(timerJson(testing::timerOne, testing::projectA, 5, {}, "ws-2"));
  });
  settle();
  const std::vector<std::string> all = paths();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()),
            (std::vector<std::string>{activePath, "/api/internal/workspaces/ws-2/mobile/summary",
                                      "/api/internal/workspaces/ws-2/time-entries"}))
      << "the new connection's full read follows the dropped one";
  EXPECT_EQ(timers.availability(), Availability::ready);
  ASSERT_TRUE(timers.timer());
  EXPECT_EQ(timers.timer()->workspaceId, "ws-2");
}

TEST_F(TimerControllerReadTest, FailuresMoveAvailabilityHideTheTimerOrPause) {
  struct Case {
    const char* name;
    std::function<HttpResponse(const HttpRequest&)> answer;
    Availability availability;
    bool timerShown;
    double pause;  // seconds during which partial reads are held back
  };
  const std::vector<Case> cases = {
      {"404 timer not found", [](const HttpRequest&) { return refusal(404, "TIMER_NOT_FOUND"); },
       Availability::ready, true, 0},
      {"404 project not found", [](const HttpRequest&) { return refusal(404, "PROJECT_NOT_FOUND"); },
       Availability::ready, true, 0},
      {"404 other", [](const HttpRequest&) { return refusal(404, "RESOURCE_NOT_FOUND"); },
       Availability::reconnect, false, 0},
      {"401", [](const HttpRequest&) { return refusal(401, "AUTHENTICATION_REQUIRED"); },
       Availability::reconnect, false, 0},
      {"403 read only", [](const HttpRequest&) { return refusal(403, "CLIENT_READ_ONLY"); },
       Availability::otherWorkspace, false, 0},
      {"404 workspace", [](const HttpRequest&) { return refusal(404, "WORKSPACE_NOT_FOUND"); },
       Availability::otherWorkspace, false, 0},
      {"400", [](const HttpRequest&) { return refusal(400); }, Availability::ready, true, 0},
      {"500", [](const HttpRequest&) { return refusal(500); }, Availability::offline, true, 0},
      {"unreachable",
       [](const HttpRequest&) -> HttpResponse {
         throw NetworkError(NetworkError::Code::cannotConnectToHost);
       },
       Availability::offline, true, 0},
      {"429 after 10", [](const HttpRequest&) { return refusal(429, "RATE_LIMITED", "10"); },
       Availability::ready, true, 30},
      {"429 without a time", [](const HttpRequest&) { return refusal(429, "RATE_LIMITED"); },
       Availability::ready, true, 60},
      {"429 after 120", [](const HttpRequest&) { return refusal(429, "RATE_LIMITED", "120"); },
       Availability::ready, true, 120},
  };
  for (const Case& c : cases) {
    testing::TimerControllerFixture fixture;
    fixture.on(activePath, [](const HttpRequest&) {
      return activeAnswer(timerJson(testing::timerOne, testing::projectA, 100));
    });
    TimerController& timers = fixture.make();
    timers.connectSession(fixture.session, "ws-1");
    fixture.settle();
    ASSERT_TRUE(timers.timer()) << c.name;

    fixture.on(activePath, c.answer);
    fixture.refresh(false);
    fixture.settle();
    EXPECT_EQ(timers.availability(), c.availability) << c.name;
    EXPECT_EQ(timers.timer().has_value(), c.timerShown) << c.name;

    fixture.on(activePath, [](const HttpRequest&) { return activeAnswer(std::nullopt); });
    const std::size_t before = fixture.paths().size();
    if (c.pause > 0) {
      fixture.executor.advance(
          std::chrono::duration_cast<rt::Duration>(std::chrono::duration<double>(c.pause - 1)));
      fixture.refresh(false);
      fixture.settle();
      EXPECT_EQ(fixture.paths().size(), before) << c.name << ": paused";
      fixture.refresh(false, true);
      fixture.settle();
      EXPECT_GT(fixture.paths().size(), before) << c.name << ": a read after a change passes the pause";
      fixture.executor.advance(1s);
    }
    const std::size_t resumed = fixture.paths().size();
    fixture.refresh(false);
    fixture.settle();
    const bool reads =
        c.availability != Availability::reconnect && c.availability != Availability::otherWorkspace;
    EXPECT_EQ(fixture.paths().size() > resumed, reads) << c.name;
    if (reads) {
      EXPECT_EQ(timers.availability(), Availability::ready) << c.name;
    }
  }
}

TEST_F(TimerControllerReadTest, AReportedTimerIsAnchoredAnewOnlyBeyondTwoSeconds) {
  TimerController& timers = connected(100);
  QSignalSpy timerSpy(&timers, &TimerController::timerChanged);
  QSignalSpy clockSpy(&timers, &TimerController::clockChanged);
  EXPECT_EQ(timers.menuBarValues(now()).elapsedSeconds, 100);

  struct Step {
    const char* name;
    double after;
    std::int64_t elapsed;
    std::optional<std::string> note;
    int timerEmissions;
    int clockEmissions;
    double start;  // the anchor afterwards, from the first anchor
  };
  const std::vector<Step> steps = {
      {"the same timer a minute later", 60, 160, std::nullopt, 0, 0, 0},
      {"two seconds off stays", 60, 222, std::nullopt, 0, 0, 0},
      {"a changed note is shown, the anchor stays", 60, 280, "Fix", 1, 0, 0},
      {"three seconds off moves the anchor", 60, 337, "Fix", 0, 1, 3},
  };
  double elapsedSinceAnchor = 0;
  for (const Step& step : steps) {
    timerSpy.clear();
    clockSpy.clear();
    executor.advance(std::chrono::duration_cast<rt::Duration>(std::chrono::duration<double>(step.after)));
    elapsedSinceAnchor += step.after;
    on(activePath, [step](const HttpRequest&) {
      return activeAnswer(timerJson(testing::timerOne, testing::projectA, step.elapsed, step.note));
    });
    refresh(true);
    settle();
    EXPECT_EQ(timerSpy.count(), step.timerEmissions) << step.name;
    // The minute tick also moves the clock once a minute.
    EXPECT_EQ(clockSpy.count() - 1, step.clockEmissions) << step.name;
    EXPECT_EQ(timers.menuBarValues(now()).elapsedSeconds,
              static_cast<std::int64_t>(100 + elapsedSinceAnchor - step.start))
        << step.name;
  }
}

TEST_F(TimerControllerReadTest, AWorkspaceChangeUnderTheSameSessionKeepsTheTimer) {
  TimerController& timers = connected(100);
  const std::optional<RunningTimer> shown = timers.timer();
  const int connection = timers.connection();
  executor.advance(5s);

  timers.connectSession(session, "ws-1");
  EXPECT_EQ(timers.connection(), connection) << "the same session and workspace change nothing";

  QSignalSpy timerSpy(&timers, &TimerController::timerChanged);
  timers.connectSession(session, "ws-2");
  EXPECT_EQ(timerSpy.count(), 2) << "through none and back";
  EXPECT_EQ(timers.timer(), shown);
  EXPECT_EQ(timers.menuBarValues(now()).elapsedSeconds, 105);
  EXPECT_EQ(timers.availability(), Availability::loading);
  EXPECT_EQ(timers.connection(), connection + 1);
  executor.runUntilIdle();
  EXPECT_EQ(network.queued(), 2u) << "a full read follows";

  timers.connectSession(TallyvaneSession{"sid=other", "user-2"}, "ws-2");
  EXPECT_FALSE(timers.timer()) << "another user's session shows no timer until its first read";
}

TEST_F(TimerControllerReadTest, ARecentListThatDidNotChangeIsNotPublishedAgain) {
  on(recentPath, [](const HttpRequest&) {
    return okJson(Json{{"entries", Json::array({{{"id", testing::timerTwo},
                                                 {"clientId", testing::clientA},
                                                 {"clientName", "Acme"},
                                                 {"projectId", testing::projectA},
                                                 {"projectName", "Website"},
                                                 {"billable", true},
                                                 {"note", nullptr},
                                                 {"startedAt", "2026-01-05T07:00:00.000Z"},
                                                 {"endedAt", "2026-01-05T07:30:00.000Z"},
                                                 {"color", "#3366FF"},
                                                 {"status", "completed"}}})},
                       {"nextCursor", nullptr}});
  });
  TimerController& timers = connected(100);
  ASSERT_EQ(timers.recent().size(), 1u);
  QSignalSpy recentSpy(&timers, &TimerController::recentChanged);
  refresh(true);
  settle();
  EXPECT_EQ(recentSpy.count(), 0);
  EXPECT_EQ(requestsTo(recentPath).size(), 2u);
  EXPECT_TRUE(timers.startAgain().empty()) << "the running timer matches the recent one";

  executor.advance(299s);
  refresh(false);
  settle();
  EXPECT_EQ(requestsTo(recentPath).size(), 2u) << "a partial read asks again only after five minutes";
  executor.advance(1s);
  refresh(false);
  settle();
  EXPECT_EQ(requestsTo(recentPath).size(), 3u);
}

}  // namespace
}  // namespace tallyvane
