// The timer calls over the live transport against the fake timer service on the loopback server.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "activity/TallyvaneAPIError.h"
#include "foundation/NetworkError.h"
#include "net/LiveQelTransport.h"
#include "support/FakeTimerService.h"
#include "support/LoopbackServer.h"
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane {
namespace {

constexpr char liveProjectId[] = "0A1B2C3D-0000-4000-8000-0000000000AA";
constexpr char otherProjectId[] = "0A1B2C3D-0000-4000-8000-0000000000BB";
constexpr char clientId[] = "AAAAAAAA-0000-4000-8000-000000000001";

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

class TimerServiceLiveTest : public ::testing::Test {
 protected:
  TimerServiceLiveTest() {
    fake.setChoices(
        Json::array({{{"id", clientId}, {"name", "Acme"}}}),
        Json::array(
            {{{"id", liveProjectId}, {"clientId", clientId}, {"name", "Website"}, {"billingMode", "hourly"}},
             {{"id", otherProjectId}, {"clientId", clientId}, {"name", "Shop"}, {"billingMode", "fixed"}}}));
  }

  LoopbackServer server;
  FakeTimerService fake{server, "sid=abc", "ws-1"};
  TallyvaneClient client{server.origin(), std::make_shared<LiveQelTransport>()};
  TallyvaneSession session{"sid=abc", "user-1"};
};

TEST_F(TimerServiceLiveTest, StartAndStopAreIdempotentPerKey) {
  const RunningTimer started =
      TallyvaneClientTimers::startTimer(client, liveProjectId, true, " Fix ", "key-1", session, "ws-1");
  EXPECT_EQ(started.projectName, "Website");
  EXPECT_EQ(started.clientName, "Acme");
  EXPECT_EQ(started.note, "Fix");
  EXPECT_EQ(TallyvaneClientTimers::startTimer(client, liveProjectId, true, "Fix", " key-1 ", session, "ws-1"),
            started);
  EXPECT_EQ(fake.performedMutations(), 1u);
  try {
    TallyvaneClientTimers::startTimer(client, otherProjectId, true, "Fix", "key-1", session, "ws-1");
    ADD_FAILURE() << "a key reused for another start must conflict";
  } catch (const TallyvaneAPIError& error) {
    EXPECT_EQ(error.status(), 409);
    EXPECT_EQ(error.code(), "IDEMPOTENCY_CONFLICT");
  }
  EXPECT_EQ(TallyvaneClientTimers::activeTimer(client, session), started);

  TallyvaneClientTimers::stopTimer(client, started.id, "key-2", session, "ws-1");
  TallyvaneClientTimers::stopTimer(client, started.id, "key-2", session, "ws-1");
  EXPECT_EQ(fake.performedMutations(), 2u);
  EXPECT_EQ(TallyvaneClientTimers::activeTimer(client, session), std::nullopt);
  try {
    TallyvaneClientTimers::stopTimer(client, started.id, "key-3", session, "ws-1");
    ADD_FAILURE() << "a stopped timer cannot stop again under a new key";
  } catch (const TallyvaneAPIError& error) {
    EXPECT_EQ(error.code(), "TIMER_NOT_FOUND");
  }

  fake.setOmitsWorkspaceOfStartedTimers(true);
  EXPECT_EQ(TallyvaneClientTimers::startTimer(client, otherProjectId, false, {}, "key-4", session, "ws-1")
                .workspaceId,
            "ws-1");
}

TEST_F(TimerServiceLiveTest, ReadsChoicesRecentTimersAndTheSummary) {
  EXPECT_EQ(TallyvaneClientTimers::clients(client, session, "ws-1"),
            (std::vector<ClientChoice>{{clientId, "Acme"}}));
  EXPECT_EQ(
      TallyvaneClientTimers::projects(client, "aaaaaaaa-0000-4000-8000-000000000001", session, "ws-1").size(),
      2u);
  fake.setSummary(
      Json::parse(R"({"trackedSeconds": 90, "earnings": [{"currency": "EUR", "amount": "2.5"}]})"));
  const TodaySummary summary = TallyvaneClientTimers::todaySummary(client, "Europe/Berlin", session, "ws-1");
  EXPECT_EQ(summary.money(0), (std::vector<TodayMoney>{{"EUR", *Decimal::parse("2.5")}}));
  EXPECT_EQ(server.requests("/api/internal/workspaces/ws-1/mobile/summary").back().query,
            "timezone=Europe/Berlin");
  EXPECT_TRUE(TallyvaneClientTimers::recentTimers(client, 5, session, "ws-1").empty());
  EXPECT_EQ(server.requests("/api/internal/workspaces/ws-1/time-entries").back().query, "limit=40");

  const TallyvaneSession stranger{"sid=other", "user-2"};
  try {
    TallyvaneClientTimers::activeTimer(client, stranger);
    ADD_FAILURE();
  } catch (const TallyvaneAPIError& error) {
    EXPECT_EQ(error.status(), 401);
  }
}

TEST_F(TimerServiceLiveTest, CursorsArriveByteForByte) {
  const std::string cursor = "a+b&c=d/e%20f ?\u00E9";
  const Json entry = {{"id", "e"},
                      {"clientId", "c"},
                      {"projectId", "p"},
                      {"projectName", "P"},
                      {"clientName", "C"},
                      {"color", "#000"},
                      {"status", "completed"},
                      {"billable", false},
                      {"startedAt", "2025-03-04T10:30:00Z"},
                      {"endedAt", "2025-03-04T10:40:00Z"}};
  server.enqueue("GET", "/api/internal/workspaces/ws-2/time-entries",
                 LoopbackReply::json(200, Json{{"entries", {entry}}, {"nextCursor", cursor}}.dump()));
  server.enqueue("GET", "/api/internal/workspaces/ws-2/time-entries",
                 LoopbackReply::json(200, Json{{"entries", Json::array()}}.dump()));
  const DateInterval day{Date::fromUnix(1741046400), Date::fromUnix(1741132800)};
  EXPECT_EQ(
      TallyvaneClientTimers::timeEntries(client, day, session, "ws-2", Date::fromUnix(1741132800)).size(),
      1u);
  const std::vector<LoopbackRequest> requests = server.requests("/api/internal/workspaces/ws-2/time-entries");
  ASSERT_EQ(requests.size(), 2u);
  const std::string prefix = "limit=100&cursor=";
  ASSERT_EQ(requests[1].query.rfind(prefix, 0), 0u) << requests[1].query;
  const std::string sent = requests[1].query.substr(prefix.size());
  EXPECT_EQ(sent.find_first_of("+&= "), std::string::npos) << sent;
  EXPECT_EQ(percentDecoded(sent), cursor);
}

// Reads events until the stream ends, with a deadline so that a fault cannot hang the test.
std::vector<TimeChange> drain(TimeChangeStream& stream) {
  std::vector<TimeChange> events;
  std::stop_source deadline;
  std::jthread timer([&deadline](std::stop_token stop) {
    for (int i = 0; i < 100 && !stop.stop_requested(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    deadline.request_stop();
  });
  while (std::optional<TimeChange> event = stream.next(deadline.get_token())) {
    events.push_back(*event);
  }
  return events;
}

TEST_F(TimerServiceLiveTest, StreamRefusedBeforeAnyEvent) {
  fake.refuseNextStream(401);
  try {
    TallyvaneClientTimers::timeChanges(client, session);
    ADD_FAILURE();
  } catch (const TallyvaneAPIError& error) {
    EXPECT_EQ(error.kind(), TallyvaneAPIError::Kind::http);
    EXPECT_EQ(error.status(), 401);
    EXPECT_EQ(error.code(), "AUTHENTICATION_REQUIRED");
  }
}

TEST_F(TimerServiceLiveTest, StreamEventsAcrossLineEndingsEndCleanly) {
  const struct {
    std::string name;
    FakeTimerService::StreamStyle style;
  } cases[] = {
      {"LF", {"\n", false, 3}},
      {"CRLF", {"\r\n", false, 3}},
      {"CRLF split between chunks", {"\r\n", true, 3}},
      {"lone CR", {"\r", false, 3}},
  };
  for (const auto& c : cases) {
    fake.setStreamStyle(c.style);
    TimeChangeStream stream = TallyvaneClientTimers::timeChanges(client, session);
    EXPECT_EQ(stream.next(), TimeChange::ready) << c.name;
    fake.sendKeepAlive();
    fake.sendChange();
    fake.sendKeepAlive();
    fake.sendChange();  // the third event; the body ends after it
    EXPECT_EQ(drain(stream), (std::vector<TimeChange>{TimeChange::changed, TimeChange::changed})) << c.name;
  }
}

TEST_F(TimerServiceLiveTest, StartAndStopReachAnOpenStream) {
  TimeChangeStream stream = TallyvaneClientTimers::timeChanges(client, session);
  EXPECT_EQ(stream.next(), TimeChange::ready);
  const RunningTimer started =
      TallyvaneClientTimers::startTimer(client, liveProjectId, false, {}, "k1", session, "ws-1");
  EXPECT_EQ(stream.next(), TimeChange::changed);
  TallyvaneClientTimers::stopTimer(client, started.id, "k2", session, "ws-1");
  EXPECT_EQ(stream.next(), TimeChange::changed);
  fake.finishStreams();
  EXPECT_EQ(drain(stream), std::vector<TimeChange>{});
}

// The stream's time-out bounds each wait for data, never the whole stream: keep-alive comments
// hold it open well past its time-out, and only silence ends it. Shown with a one-second time-out.
TEST_F(TimerServiceLiveTest, KeepAlivesHoldAQuietStreamOpenPastItsTimeOut) {
  HttpRequest request = TallyvaneClientTimers::timeChangesRequest(client, session);
  EXPECT_EQ(request.timeout, TallyvaneClientTimers::eventStreamTimeout);
  request.timeout = 1;
  TimeChangeStream stream(client.stream(request));
  EXPECT_EQ(stream.next(), TimeChange::ready);
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fake.sendKeepAlive();
  }
  fake.sendChange();
  EXPECT_EQ(stream.next(), TimeChange::changed);
  EXPECT_THROW(stream.next(), NetworkError);
}

TEST_F(TimerServiceLiveTest, CancellingTheConsumerClosesTheConnection) {
  {
    TimeChangeStream stream = TallyvaneClientTimers::timeChanges(client, session);
    EXPECT_EQ(stream.next(), TimeChange::ready);
    stream.cancel();
    EXPECT_EQ(stream.next(), std::nullopt);
  }
  EXPECT_TRUE(fake.waitUntilStreamsClosed(std::chrono::seconds(5)));

  std::optional<TimeChangeStream> dropped(TallyvaneClientTimers::timeChanges(client, session));
  EXPECT_EQ(dropped->next(), TimeChange::ready);
  dropped.reset();
  EXPECT_TRUE(fake.waitUntilStreamsClosed(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace tallyvane
