// The timer endpoints over a scripted transport: what they send and which answers they accept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Iso8601.h"
#include "foundation/NetworkError.h"
#include "support/FakeTransport.h"
#include "support/ThrownError.h"
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane {
namespace {

using Kind = TallyvaneAPIError::Kind;

constexpr char timerId[] = "6F1C2A9E-0B0D-4E55-9C59-2E1B7E0C1A01";
constexpr char projectId[] = "0A1B2C3D-0000-4000-8000-0000000000AA";
const std::string zwj = "\u200D";
const std::string thumbs = "\U0001F44D\U0001F3FD";  // one character of two scalars

std::string repeated(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) {
    result += text;
  }
  return result;
}

Json timerJson() {
  return {{"id", timerId},
          {"clientId", "c1"},
          {"clientName", "Acme"},
          {"projectId", projectId},
          {"projectName", "Website"},
          {"billable", true},
          {"startedAt", "2025-03-04T09:30:00.000Z"},
          {"elapsedSeconds", 5},
          {"workspaceId", "ws-1"}};
}

// The API error kind a call throws, or nothing.
template <class Call>
std::optional<Kind> errorOf(Call call) {
  const std::optional<TallyvaneAPIError> error = testing::thrownError<TallyvaneAPIError>(call);
  return error ? std::optional(error->kind()) : std::nullopt;
}

class TimerServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  TallyvaneClient client{"http://127.0.0.1:8080", transport};
  TallyvaneSession session{"sid=abc", "user-1"};

  std::string url(const std::string& pathAndQuery) const { return "http://127.0.0.1:8080/" + pathAndQuery; }
  void answer(const Json& body) { transport->enqueue(FakeTransport::response(200, body.dump())); }
  void answer(std::string body) { transport->enqueue(FakeTransport::response(200, std::move(body))); }
};

TEST_F(TimerServiceTest, StartChecksTheKeyNoteAndWorkspaceBeforeSending) {
  const struct {
    std::string name;
    std::optional<std::string> note;
    std::string key;
    std::string workspace;
    std::optional<std::string> sentKey;  // nothing: refused before sending
    std::optional<std::string> sentNote;
  } cases[] = {
      {"plain", "Fix login", "key-1", "ws-1", "key-1", "Fix login"},
      {"trimmed", "  Fix login \n", " \tkey-1\n", "ws-1", "key-1", "Fix login"},
      {"note of 500", " " + std::string(500, 'n') + " ", "k", "ws-1", "k", std::string(500, 'n')},
      {"note of 501", std::string(501, 'n'), "k", "ws-1", std::nullopt, std::nullopt},
      {"note of 500 emoji", repeated(thumbs, 500), "k", "ws-1", "k", repeated(thumbs, 500)},
      {"note of 501 emoji", repeated(thumbs, 501), "k", "ws-1", std::nullopt, std::nullopt},
      {"only spaces", " \n ", "k", "ws-1", "k", std::nullopt},
      {"no note", std::nullopt, "k", "ws-1", "k", std::nullopt},
      {"key of 255", std::nullopt, std::string(255, 'k'), "ws-1", std::string(255, 'k'), std::nullopt},
      {"key of 255 emoji", std::nullopt, repeated(thumbs, 255), "ws-1", repeated(thumbs, 255), std::nullopt},
      {"key of 256 emoji", std::nullopt, repeated(thumbs, 256), "ws-1", std::nullopt, std::nullopt},
      {"key of 256", std::nullopt, std::string(256, 'k'), "ws-1", std::nullopt, std::nullopt},
      {"empty key", std::nullopt, "", "ws-1", std::nullopt, std::nullopt},
      {"key of spaces", std::nullopt, "   ", "ws-1", std::nullopt, std::nullopt},
      {"key with a tab", std::nullopt, "a\tb", "ws-1", std::nullopt, std::nullopt},
      {"key with a line break", std::nullopt, "a\r\nX-Evil: 1", "ws-1", std::nullopt, std::nullopt},
      {"key with a joiner", std::nullopt, "a" + zwj + "b", "ws-1", std::nullopt, std::nullopt},
      {"bad workspace", std::nullopt, "k", "ws/1", std::nullopt, std::nullopt},
      {"bad key and workspace", std::nullopt, "", "ws/1", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    transport = std::make_shared<FakeTransport>();
    client = TallyvaneClient("http://127.0.0.1:8080", transport);
    answer(Json{{"timer", timerJson()}});
    const std::optional<Kind> error = errorOf([&] {
      TallyvaneClientTimers::startTimer(client, projectId, true, c.note, c.key, session, c.workspace);
    });
    if (!c.sentKey) {
      EXPECT_EQ(error, Kind::invalidRequest) << c.name;
      EXPECT_EQ(transport->requestCount(), 0u) << c.name;
      continue;
    }
    ASSERT_EQ(error, std::nullopt) << c.name;
    ASSERT_EQ(transport->requestCount(), 1u) << c.name;
    const HttpRequest request = transport->requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, url("api/internal/workspaces/ws-1/timers/start"));
    EXPECT_EQ(request.value("Idempotency-Key"), *c.sentKey) << c.name;
    EXPECT_EQ(request.value("Cookie"), "sid=abc");
    const Json body = Json::parse(request.body);
    EXPECT_EQ(body["projectId"], projectId);
    EXPECT_EQ(body["billable"], true);
    EXPECT_EQ(body.contains("note"), c.sentNote.has_value()) << c.name;
    if (c.sentNote) {
      EXPECT_EQ(body["note"], *c.sentNote) << c.name;
    }
  }
  EXPECT_EQ(errorOf([&] {
              TallyvaneClientTimers::startTimer(client, "not-a-uuid", true, {}, "k", session, "ws-1");
            }),
            Kind::invalidRequest);
}

TEST_F(TimerServiceTest, StartAndActiveTimerAnswersAreValidated) {
  const auto with = [](const char* key, Json value) {
    Json timer = timerJson();
    if (value.is_discarded()) {
      timer.erase(key);
    } else {
      timer[key] = std::move(value);
    }
    return Json{{"timer", timer}};
  };
  const Json absent = Json(Json::value_t::discarded);
  const struct {
    std::string name;
    Json answer;
    bool startAccepts;
    bool activeAccepts;
  } cases[] = {
      {"valid", with("note", nullptr), true, true},
      {"project id in other case", with("projectId", "0a1b2c3d-0000-4000-8000-0000000000aa"), true, true},
      {"other project", with("projectId", "0A1B2C3D-0000-4000-8000-0000000000AB"), false, true},
      {"timer null", Json{{"timer", nullptr}}, false, true},
      {"no timer key", Json::object(), false, false},
      {"negative elapsed", with("elapsedSeconds", -1), false, false},
      {"empty client name", with("clientName", ""), false, false},
      {"client name of spaces", with("clientName", "  "), true, true},
      {"empty project name", with("projectName", ""), false, false},
      {"id no uuid", with("id", "timer-1"), false, false},
      {"empty client id", with("clientId", ""), true, true},
      {"bad workspace id", with("workspaceId", "ws 1"), false, false},
      {"no workspace id", with("workspaceId", absent), true, false},
      {"elapsed as text", with("elapsedSeconds", "5"), false, false},
  };
  for (const auto& c : cases) {
    answer(c.answer);
    const std::optional<Kind> started = errorOf(
        [&] { TallyvaneClientTimers::startTimer(client, projectId, true, {}, "k", session, "ws-2"); });
    EXPECT_EQ(started, c.startAccepts ? std::nullopt : std::optional(Kind::invalidResponse)) << c.name;
    answer(c.answer);
    const std::optional<Kind> read = errorOf([&] { TallyvaneClientTimers::activeTimer(client, session); });
    EXPECT_EQ(read, c.activeAccepts ? std::nullopt : std::optional(Kind::invalidResponse)) << c.name;
  }

  answer(with("workspaceId", absent));
  const RunningTimer placed =
      TallyvaneClientTimers::startTimer(client, projectId, true, {}, "k", session, "ws-2");
  EXPECT_EQ(placed.workspaceId, "ws-2");
  EXPECT_EQ(placed.workspaceName, std::nullopt);
  answer(Json{{"timer", nullptr}});
  EXPECT_EQ(TallyvaneClientTimers::activeTimer(client, session), std::nullopt);
  answer(Json{{"timer", timerJson()}});
  EXPECT_EQ(TallyvaneClientTimers::activeTimer(client, session)->workspaceId, "ws-1");
  EXPECT_EQ(transport->requests().back().url, url("api/internal/timer"));
  EXPECT_EQ(transport->requests().back().method, "GET");
}

TEST_F(TimerServiceTest, StopSendsTheLowerCaseIdAndChecksTheConfirmation) {
  const struct {
    std::string name;
    std::string answer;
    std::optional<Kind> expected;
  } cases[] = {
      {"same id upper", Json{{"stoppedTimerId", timerId}}.dump(), std::nullopt},
      {"same id lower", R"({"stoppedTimerId": "6f1c2a9e-0b0d-4e55-9c59-2e1b7e0c1a01"})", std::nullopt},
      {"other id", R"({"stoppedTimerId": "6F1C2A9E-0B0D-4E55-9C59-2E1B7E0C1A02"})", Kind::invalidResponse},
      {"missing", "{}", Kind::invalidResponse},
      {"null", R"({"stoppedTimerId": null})", Kind::invalidResponse},
  };
  for (const auto& c : cases) {
    answer(c.answer);
    EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::stopTimer(client, timerId, " key ", session, "ws-1"); }),
              c.expected)
        << c.name;
    const HttpRequest request = transport->requests().back();
    EXPECT_EQ(request.url,
              url("api/internal/workspaces/ws-1/timers/6f1c2a9e-0b0d-4e55-9c59-2e1b7e0c1a01/stop"));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.value("Idempotency-Key"), "key");
    EXPECT_TRUE(request.body.empty());
  }
  const std::size_t sent = transport->requestCount();
  EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::stopTimer(client, "timer-1", "k", session, "ws-1"); }),
            Kind::invalidRequest);
  EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::stopTimer(client, timerId, "", session, "bad ws"); }),
            Kind::invalidRequest);
  EXPECT_EQ(transport->requestCount(), sent);
}

TEST_F(TimerServiceTest, RecentTimersClientsAndProjects) {
  Json entries = Json::array();
  for (int i = 0; i < 8; ++i) {
    entries.push_back({{"id", "e" + std::to_string(i)},
                       {"clientId", "c"},
                       {"projectId", "p"},
                       {"projectName", "Site"},
                       {"clientName", "Acme"},
                       {"color", "#000"},
                       {"status", "completed"},
                       {"billable", false},
                       {"note", "n" + std::to_string(i)},
                       {"startedAt", "2025-03-04T09:30:00Z"},
                       {"endedAt", nullptr}});
  }
  answer(Json{{"entries", entries}, {"nextCursor", "next"}});
  EXPECT_EQ(TallyvaneClientTimers::recentTimers(client, 5, session, "ws-1").size(), 5u);
  EXPECT_EQ(transport->requests().back().url, url("api/internal/workspaces/ws-1/time-entries?limit=40"));
  EXPECT_EQ(transport->requestCount(), 1u);

  const Json choices = {{"clients", {{{"id", "c1"}, {"name", ""}}, {{"id", "c1"}, {"name", "Acme"}}}},
                        {"projects",
                         {{{"id", "p1"},
                           {"clientId", "aaaaaaaa-0000-4000-8000-000000000001"},
                           {"name", "A"},
                           {"billingMode", "hourly"}},
                          {{"id", "p2"},
                           {"clientId", "bbbbbbbb-0000-4000-8000-000000000001"},
                           {"name", "B"},
                           {"billingMode", "x"}},
                          {{"id", "p3"},
                           {"clientId", "aaaaaaaa-0000-4000-8000-000000000001"},
                           {"name", "C"},
                           {"billingMode", ""}}}}};
  answer(choices);
  EXPECT_EQ(TallyvaneClientTimers::clients(client, session, "ws-1").size(), 2u);
  EXPECT_EQ(transport->requests().back().url, url("api/internal/workspaces/ws-1/projects"));
  answer(choices);
  const std::vector<ProjectChoice> projects =
      TallyvaneClientTimers::projects(client, "AAAAAAAA-0000-4000-8000-000000000001", session, "ws-1");
  ASSERT_EQ(projects.size(), 2u);
  EXPECT_EQ(projects[0].id, "p1");
  EXPECT_EQ(projects[1].id, "p3");

  const std::size_t sent = transport->requestCount();
  EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::projects(client, "c1", session, "ws-1"); }),
            Kind::invalidRequest);
  EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::clients(client, session, ""); }), Kind::invalidRequest);
  EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::recentTimers(client, 5, session, "ws 1"); }),
            Kind::invalidRequest);
  EXPECT_EQ(transport->requestCount(), sent);
  for (const char* body : {R"({"projects": []})", R"({"clients": [], "projects": [{"id": "p"}]})",
                           R"({"clients": [{"id": "c", "name": 1}], "projects": []})"}) {
    answer(std::string(body));
    EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::clients(client, session, "ws-1"); }),
              Kind::invalidResponse)
        << body;
  }
}

TEST_F(TimerServiceTest, ServiceRefusalsPassThroughUnchanged) {
  transport->enqueue(FakeTransport::response(409, R"({"error": {"code": "IDEMPOTENCY_CONFLICT"}})"));
  try {
    TallyvaneClientTimers::startTimer(client, projectId, false, {}, "k", session, "ws-1");
    ADD_FAILURE();
  } catch (const TallyvaneAPIError& error) {
    EXPECT_EQ(error.kind(), Kind::http);
    EXPECT_EQ(error.status(), 409);
    EXPECT_EQ(error.code(), "IDEMPOTENCY_CONFLICT");
  }
}

// --- Time entries ---------------------------------------------------------------------------

Date at(const std::string& time) {
  return *Iso8601::parse("2025-03-04T" + time + "Z");
}

Json entryJson(const std::string& id, const std::string& start, std::optional<std::string> end,
               const std::string& status = "completed") {
  return {{"id", id},
          {"clientId", "c"},
          {"projectId", "p"},
          {"projectName", "Site"},
          {"clientName", "A"},
          {"color", "#000"},
          {"status", status},
          {"billable", false},
          {"startedAt", "2025-03-04T" + start + "Z"},
          {"endedAt", end ? Json("2025-03-04T" + *end + "Z") : Json(nullptr)}};
}

Json page(std::vector<Json> entries, std::optional<std::string> cursor) {
  return {{"entries", entries}, {"nextCursor", cursor ? Json(*cursor) : Json(nullptr)}};
}

std::vector<std::string> ids(const std::vector<TimerEntry>& entries) {
  std::vector<std::string> result;
  for (const TimerEntry& e : entries) {
    result.push_back(e.id);
  }
  return result;
}

const DateInterval hour{at("10:00:00"), at("11:00:00")};

TEST_F(TimerServiceTest, TimeEntriesOverlapTheIntervalStrictly) {
  answer(page(
      {entryJson("ends-at-start", "09:00:00", "10:00:00"), entryJson("starts-at-end", "11:00:00", "11:30:00"),
       entryJson("inside", "10:10:00", "10:20:00"), entryJson("voided", "10:10:00", "10:20:00", "voided"),
       entryJson("running", "09:00:00", std::nullopt, "active"),
       entryJson("future-running", "10:30:00", std::nullopt, "active"),
       entryJson("crossing", "09:59:59.5", "10:00:00.5")},
      std::nullopt));
  EXPECT_EQ(ids(TallyvaneClientTimers::timeEntries(client, hour, session, "ws-1", at("10:00:01"))),
            (std::vector<std::string>{"running", "crossing", "inside", "future-running"}));
  EXPECT_EQ(transport->requests()[0].url, url("api/internal/workspaces/ws-1/time-entries?limit=100"));

  // Running entries end at the current time, or at their start when that lies ahead.
  answer(page({entryJson("running", "09:00:00", std::nullopt, "active"),
               entryJson("ahead", "10:00:00", std::nullopt, "active")},
              std::nullopt));
  EXPECT_TRUE(TallyvaneClientTimers::timeEntries(client, hour, session, "ws-1", at("09:30:00")).empty());
}

TEST_F(TimerServiceTest, TimeEntryPagingStops) {
  const Json inside = entryJson("in", "10:30:00", "10:40:00");
  const Json before = entryJson("before", "09:00:00", "09:30:00");
  const Json voidedBefore = entryJson("v", "09:00:00", "09:30:00", "voided");
  const struct {
    std::string name;
    std::vector<Json> pages;
    std::size_t requests;
  } cases[] = {
      {"no cursor", {page({inside}, std::nullopt)}, 1},
      {"empty page with a cursor", {page({inside}, "c1"), page({}, "c2")}, 2},
      {"last entry before the interval", {page({inside, before}, "c1")}, 1},
      {"voided last entry before the interval", {page({inside, voidedBefore}, "c1")}, 1},
      {"continues while the last entry is inside", {page({inside}, "c1"), page({inside}, std::nullopt)}, 2},
      {"ten pages at most", std::vector<Json>(12, page({inside}, "again")), 10},
  };
  for (const auto& c : cases) {
    transport = std::make_shared<FakeTransport>();
    client = TallyvaneClient("http://127.0.0.1:8080", transport);
    for (const Json& p : c.pages) {
      answer(p);
    }
    const std::vector<TimerEntry> entries =
        TallyvaneClientTimers::timeEntries(client, hour, session, "ws-1", at("12:00:00"));
    EXPECT_EQ(transport->requestCount(), c.requests) << c.name;
    EXPECT_EQ(entries.size(), c.requests == 2 && c.name == "empty page with a cursor" ? 1u : c.requests)
        << c.name;
    if (c.requests > 1) {
      EXPECT_EQ(transport->requests()[1].url,
                url("api/internal/workspaces/ws-1/time-entries?limit=100&cursor=" +
                    c.pages[0]["nextCursor"].get<std::string>()));
    }
  }
}

TEST_F(TimerServiceTest, TimeEntriesSortStablyAndFailWhole) {
  answer(page({entryJson("b1", "10:20:00", "10:30:00"), entryJson("a", "10:10:00", "10:15:00"),
               entryJson("b2", "10:20:00", "10:25:00")},
              "c1"));
  answer(page({entryJson("b3", "10:20:00", "10:21:00"), entryJson("z", "09:00:00", "10:05:00")}, "c2"));
  EXPECT_EQ(ids(TallyvaneClientTimers::timeEntries(client, hour, session, "ws-1", at("12:00:00"))),
            (std::vector<std::string>{"z", "a", "b1", "b2", "b3"}));

  answer(page({entryJson("in", "10:30:00", "10:40:00")}, "c1"));
  Json broken = entryJson("x", "10:30:00", "10:40:00");
  broken["color"] = nullptr;
  answer(page({broken}, std::nullopt));
  EXPECT_EQ(
      errorOf([&] { TallyvaneClientTimers::timeEntries(client, hour, session, "ws-1", at("12:00:00")); }),
      Kind::invalidResponse);
  answer(page({entryJson("in", "10:30:00", "10:40:00")}, "c1"));
  transport->enqueue(FakeTransport::response(500, "{}"));
  EXPECT_EQ(
      errorOf([&] { TallyvaneClientTimers::timeEntries(client, hour, session, "ws-1", at("12:00:00")); }),
      Kind::http);
  const std::size_t sent = transport->requestCount();
  EXPECT_EQ(
      errorOf([&] { TallyvaneClientTimers::timeEntries(client, hour, session, "ws/1", at("12:00:00")); }),
      Kind::invalidRequest);
  EXPECT_EQ(transport->requestCount(), sent);
  answer(page({}, std::nullopt));
  EXPECT_TRUE(TallyvaneClientTimers::timeEntries(client, hour, session, "ws-1", at("12:00:00")).empty());
}

// --- Update and delete ----------------------------------------------------------------------

constexpr char entryId[] = "3c0ffee0-0000-4000-8000-00000000abcd";

TimerEntry completed() {
  return TimerEntry::fromJson(entryJson(entryId, "10:00:00", "10:30:00"));
}

TEST_F(TimerServiceTest, UpdateAndDeleteRefuseBadInputBeforeSending) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TimerEntry active = completed();
  active.status = "active";
  active.endedAt.reset();
  TimerEntry openEnded = completed();
  openEnded.endedAt.reset();
  TimerEntry voided = completed();
  voided.status = "voided";
  TimerEntry notUuid = completed();
  notUuid.id = "entry-1";
  const TimerEntryInterval fine{at("10:00:00"), at("10:45:00")};
  const struct {
    std::string name;
    TimerEntry entry;
    TimerEntryInterval interval;
    std::string workspace;
    bool deleteRefused;
  } cases[] = {
      {"active", active, fine, "ws-1", true},
      {"completed without end", openEnded, fine, "ws-1", true},
      {"voided", voided, fine, "ws-1", true},
      {"id no uuid", notUuid, fine, "ws-1", true},
      {"end equals start", completed(), {at("10:00:00"), at("10:00:00")}, "ws-1", false},
      {"end before start", completed(), {at("10:00:00"), at("09:00:00")}, "ws-1", false},
      {"not a number", completed(), {Date(nan), at("10:00:00")}, "ws-1", false},
      {"bad workspace", completed(), fine, "ws..1", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] {
                TallyvaneClientTimers::updateTimeEntry(client, c.entry, c.interval, session, c.workspace);
              }),
              Kind::invalidRequest)
        << c.name;
    if (c.deleteRefused) {
      EXPECT_EQ(
          errorOf([&] { TallyvaneClientTimers::deleteTimeEntry(client, c.entry, session, c.workspace); }),
          Kind::invalidRequest)
          << c.name;
    }
  }
  EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(TimerServiceTest, UpdateSendsTheExactPatchAndReturnsTheMovedEntry) {
  answer(Json{{"entryId", entryId}, {"status", "completed"}, {"entry", {{"startedAt", "ignored"}}}});
  const TimerEntryInterval interval{at("10:00:00.1234"), at("10:00:00.9")};
  const TimerEntry updated =
      TallyvaneClientTimers::updateTimeEntry(client, completed(), interval, session, "ws-1");
  EXPECT_EQ(updated, completed().replacingInterval(interval));
  const HttpRequest request = transport->requests()[0];
  EXPECT_EQ(request.method, "PATCH");
  EXPECT_EQ(request.url, url(std::string("api/internal/workspaces/ws-1/time-entries/") + entryId));
  EXPECT_EQ(request.value("Content-Type"), "application/json");
  EXPECT_EQ(request.body,
            R"({"endedAt":"2025-03-04T10:00:00.900Z","reason":"Edited entry from the Mac calendar.",)"
            R"("startedAt":"2025-03-04T10:00:00.123Z"})");

  answer(Json{{"entryId", entryId}, {"status", "voided"}});
  TallyvaneClientTimers::deleteTimeEntry(client, completed(), session, "ws-1");
  const HttpRequest removal = transport->requests()[1];
  EXPECT_EQ(removal.method, "DELETE");
  EXPECT_EQ(removal.url, request.url);
  EXPECT_FALSE(removal.value("Content-Type"));
  EXPECT_TRUE(removal.body.empty());
}

TEST_F(TimerServiceTest, ReceiptsMustNameTheSameEntryInTheExpectedStatus) {
  const std::string upper = "3C0FFEE0-0000-4000-8000-00000000ABCD";
  const struct {
    std::string answer;
    bool updateAccepts;
    bool deleteAccepts;
  } cases[] = {
      {Json{{"entryId", entryId}, {"status", "completed"}}.dump(), true, false},
      {Json{{"entryId", entryId}, {"status", "voided"}}.dump(), false, true},
      {Json{{"entryId", upper}, {"status", "completed"}}.dump(), false, false},
      {Json{{"entryId", entryId}, {"status", "Completed"}}.dump(), false, false},
      {Json{{"entryId", entryId}}.dump(), false, false},
      {"", false, false},
      {"[]", false, false},
  };
  const TimerEntryInterval interval{at("10:00:00"), at("10:45:00")};
  for (const auto& c : cases) {
    answer(c.answer);
    EXPECT_EQ(errorOf([&] {
                TallyvaneClientTimers::updateTimeEntry(client, completed(), interval, session, "ws-1");
              }),
              c.updateAccepts ? std::nullopt : std::optional(Kind::invalidResponse))
        << c.answer;
    answer(c.answer);
    EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::deleteTimeEntry(client, completed(), session, "ws-1"); }),
              c.deleteAccepts ? std::nullopt : std::optional(Kind::invalidResponse))
        << c.answer;
  }
}

// --- Summary and event stream ------------------------------------------------------------------

TEST_F(TimerServiceTest, SummaryAsksForTheTimeZone) {
  answer(Json{{"trackedSeconds", 60}, {"earnings", Json::array()}});
  EXPECT_EQ(TallyvaneClientTimers::todaySummary(client, "America/Sao_Paulo", session, "ws-1").trackedSeconds,
            60);
  EXPECT_EQ(transport->requests()[0].url,
            url("api/internal/workspaces/ws-1/mobile/summary?timezone=America/Sao_Paulo"));
  answer(std::string(R"({"trackedSeconds": -1, "earnings": []})"));
  EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::todaySummary(client, "UTC", session, "ws-1"); }),
            Kind::invalidResponse);
  EXPECT_EQ(errorOf([&] { TallyvaneClientTimers::todaySummary(client, "UTC", session, ""); }),
            Kind::invalidRequest);
  EXPECT_EQ(transport->requestCount(), 2u);
}

TEST_F(TimerServiceTest, EventStreamRequestAndEvents) {
  transport->enqueueLines(FakeTransport::response(200),
                          {"event: ready", "data: {}", "", ": keep-alive", "", "event: change", "data: x", "",
                           "event: other", "data: x", ""});
  TimeChangeStream stream = TallyvaneClientTimers::timeChanges(client, session);
  EXPECT_EQ(stream.next(), TimeChange::ready);
  EXPECT_EQ(stream.next(), TimeChange::changed);
  EXPECT_EQ(stream.next(), std::nullopt);
  const HttpRequest request = transport->requests()[0];
  EXPECT_EQ(request.url, url("api/internal/timer/events"));
  EXPECT_EQ(request.value("Accept"), "text/event-stream");
  EXPECT_EQ(request.value("Cookie"), "sid=abc");
  EXPECT_EQ(request.timeout, 45);

  transport->enqueueLines(FakeTransport::response(401),
                          {R"({"error": {"code": "AUTHENTICATION_REQUIRED"}})"});
  try {
    TallyvaneClientTimers::timeChanges(client, session);
    ADD_FAILURE();
  } catch (const TallyvaneAPIError& error) {
    EXPECT_EQ(error.kind(), Kind::http);
    EXPECT_EQ(error.status(), 401);
  }
}

}  // namespace
}  // namespace tallyvane
