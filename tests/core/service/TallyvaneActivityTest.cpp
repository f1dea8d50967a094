#include "service/TallyvaneActivity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServiceTesting.h"
#include "evidence/ScreenText.h"
#include "foundation/NetworkError.h"
#include "foundation/StrictJson.h"
#include "net/LiveQelTransport.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "support/FakeActivityService.h"
#include "support/FakeTransport.h"
#include "support/NumberedUuid.h"

namespace tallyvane {
namespace {

using Kind = TallyvaneAPIError::Kind;
using Route = FakeActivityService::Route;
using testing::apiErrorKindOf;
using testing::apiErrorOf;

const std::vector<std::string> categoryKeys = {"development",   "design",    "writing",  "research",
                                               "communication", "meetings",  "planning", "administration",
                                               "sales",         "marketing", "support",  "training",
                                               "review",        "personal",  "unknown"};

Json choice(const std::string& chosen, const std::vector<std::string>& options) {
  Json probabilities = Json::object();
  for (const std::string& option : options) {
    probabilities[option] = option == chosen ? 1.0 : 0.0;
  }
  return Json{{"type", "choice"}, {"choice", chosen}, {"probabilities", probabilities}, {"confidence", 0.9}};
}

// A classification answer: the listed projects and an AI answer choosing `project`.
Json classifyAnswer(const Json& projects, const std::string& project) {
  std::vector<std::string> projectOptions = {"none"};
  for (const Json& p : projects) {
    projectOptions.push_back(p.value("id", ""));
  }
  return Json{
      {"projects", projects},
      {"model", "m1"},
      {"answers",
       {{"category", choice("development", categoryKeys)},
        {"context", choice("work", {"work", "personal", "uncertain"})},
        {"project", choice(project, projectOptions)},
        {"sensitive", choice("none", {"none", "adult"})}}},
      {"usage", {{"input_tokens", 120}, {"output_tokens", 7}}},
  };
}

const Json twoProjects = Json::array({Json{{"id", "p-1"}, {"name", "Website"}, {"context", "Public site"}},
                                      Json{{"id", "p-2"}, {"name", "Billing"}, {"context", ""}}});

Observation observation(std::string application = "Editor", std::string title = "Notes",
                        std::string text = "Hello") {
  return Observation::make(Date(100), Date(110), std::move(application), "org.example.editor",
                           std::move(title), std::move(text), std::nullopt, TrackingDisposition::review);
}

ActivityEpisodeSyncItem syncItem(std::uint8_t n) {
  return ActivityEpisodeSyncItem::fromJson({{"episodeId", numberedUuid(0, n).string()},
                                            {"revision", "r"},
                                            {"start", "2024-01-01T00:00:00.000Z"},
                                            {"end", "2024-01-01T00:10:00.000Z"},
                                            {"title", "t"},
                                            {"summary", "s"},
                                            {"category", "design"},
                                            {"applications", {"Editor"}}});
}

std::vector<ActivityApplicationIcon> icons(std::size_t count) {
  std::vector<ActivityApplicationIcon> list;
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
  for (std::size_t i = 0; i < count; ++i) {
    list.push_back(*ActivityApplicationIcon::make("org.example.app" + std::to_string(i), png));
  }
  return list;
}

ActivitySummaryRequest summaryRequest() {
  const Observation seen = observation();
  return ActivitySummaryRequest(
      ActivityEpisode::make(Uuid::random(), {{seen.id, seen.start, seen.end}}, ActivityEpisodeState::queued),
      {seen});
}

class TallyvaneActivityTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  TallyvaneClient client{"http://localhost:3000", transport};
  TallyvaneSession session{"sid=abc", "user-1"};

  HttpRequest lastRequest() const { return transport->requests().back(); }
  void answer(const std::string& body) { transport->enqueue(FakeTransport::response(200, body)); }
  void answer(const Json& body) { answer(body.dump()); }
  void answer(const char* body) { answer(std::string(body)); }
};

TEST_F(TallyvaneActivityTest, InvalidWorkspaceIdentifiersSendNothing) {
  const std::vector<std::function<void(const std::string&)>> calls = {
      [&](const std::string& ws) { TallyvaneActivity::connect(client, session, ws); },
      [&](const std::string& ws) { TallyvaneActivity::classify(client, observation(), session, ws); },
      [&](const std::string& ws) { TallyvaneActivity::summarize(client, summaryRequest(), session, ws); },
      [&](const std::string& ws) { TallyvaneActivity::sync(client, {}, session, ws); },
      [&](const std::string& ws) {
        TallyvaneActivity::uploadApplicationIcons(client, icons(1), session, ws);
      },
  };
  for (const std::string& workspace : {std::string(), std::string(256, 'w'), std::string("ws/1"),
                                       std::string("ws 1"), std::string("w\u00e9"), std::string("ws.1")}) {
    for (const auto& call : calls) {
      EXPECT_EQ(apiErrorKindOf([&] { call(workspace); }), Kind::invalidRequest) << workspace;
    }
  }
  // Argument checks come first: an empty application or a wrong icon count is refused as well.
  EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::classify(client, observation(""), session, "ws-1"); }),
            Kind::invalidRequest);
  EXPECT_EQ(
      apiErrorKindOf([&] { TallyvaneActivity::uploadApplicationIcons(client, icons(0), session, "ws-1"); }),
      Kind::invalidRequest);
  EXPECT_EQ(
      apiErrorKindOf([&] { TallyvaneActivity::uploadApplicationIcons(client, icons(13), session, "ws-1"); }),
      Kind::invalidRequest);
  EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(TallyvaneActivityTest, ContextMustNameTheRequestedWorkspace) {
  answer(Json{{"workspace", {{"id", "ws-1"}, {"name", "Studio"}}}, {"projects", twoProjects}, {"more", 1}});
  const TallyvaneConnection connection = TallyvaneActivity::connect(client, session, "ws-1");
  EXPECT_EQ(connection.workspace.name, "Studio");
  EXPECT_EQ(connection.projects.size(), 2u);
  EXPECT_EQ(lastRequest().method, "GET");
  EXPECT_EQ(lastRequest().url, "http://localhost:3000/api/internal/workspaces/ws-1/activity/context");
  EXPECT_EQ(lastRequest().value("Cookie"), "sid=abc");

  Json tooMany = Json::array();
  for (int i = 0; i < 101; ++i) {
    tooMany.push_back({{"id", "p" + std::to_string(i)}, {"name", "n"}, {"context", ""}});
  }
  for (const Json& body : {
           Json{{"workspace", {{"id", "WS-1"}, {"name", "Studio"}}}, {"projects", Json::array()}},
           Json{{"workspace", {{"id", "ws-1"}, {"name", ""}}}, {"projects", Json::array()}},
           Json{{"workspace", {{"id", "ws-1"}, {"name", "Studio"}}}, {"projects", tooMany}},
           Json{{"workspace", {{"id", "ws-1"}, {"name", "Studio"}}},
                {"projects", Json::array({twoProjects[0], twoProjects[0]})}},
           Json{{"workspace", {{"id", "ws-1"}, {"name", "Studio"}}}},
       }) {
    answer(body);
    EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::connect(client, session, "ws-1"); }),
              Kind::invalidResponse)
        << body.dump();
  }
}

TEST_F(TallyvaneActivityTest, ClassifySendsOnlyRedactedCutEvidence) {
  answer(classifyAnswer(twoProjects, "none"));
  TallyvaneActivity::classify(client, observation("sk-proj-abcdefghij0123456789", std::string(600, 'w'), ""),
                              session, "ws-1");
  EXPECT_EQ(lastRequest().method, "POST");
  EXPECT_EQ(lastRequest().url, "http://localhost:3000/api/internal/workspaces/ws-1/activity/classify");
  EXPECT_EQ(StrictJson::parse(lastRequest().body), (Json{{"application", ScreenText::redactedCredential},
                                                         {"windowTitle", std::string(500, 'w')},
                                                         {"screenText", ""}}));

  answer(classifyAnswer(twoProjects, "none"));
  TallyvaneActivity::classify(client, observation("Editor", "", std::string(20'000, 'x')), session, "ws-1");
  EXPECT_EQ(StrictJson::parse(lastRequest().body)["screenText"], std::string(12'000, 'x'));

  // JSON escaping can grow the evidence past the body limit: refused before sending.
  const std::size_t sent = transport->requestCount();
  EXPECT_EQ(apiErrorKindOf([&] {
              TallyvaneActivity::classify(client, observation("Editor", "", std::string(12'000, '\x01')),
                                          session, "ws-1");
            }),
            Kind::invalidRequest);
  EXPECT_EQ(transport->requestCount(), sent);
}

TEST_F(TallyvaneActivityTest, ClassifyChecksTheAnswerAgainstItsOwnProjects) {
  answer(classifyAnswer(twoProjects, "p-2"));
  const TallyvaneActivityResult chosen = TallyvaneActivity::classify(client, observation(), session, "ws-1");
  EXPECT_EQ(chosen.projects,
            (std::vector<WorkProject>{{"p-1", "Website", "Public site"}, {"p-2", "Billing", ""}}));
  EXPECT_EQ(chosen.classification.project.choice, "p-2");
  EXPECT_EQ(chosen.classification.projectSnapshot, (WorkProject{"p-2", "Billing", ""}));
  EXPECT_EQ(chosen.classification.model, "m1");

  answer(classifyAnswer(twoProjects, "none"));
  EXPECT_EQ(
      TallyvaneActivity::classify(client, observation(), session, "ws-1").classification.projectSnapshot,
      std::nullopt);

  Json tooMany = Json::array();
  for (int i = 0; i < 101; ++i) {
    tooMany.push_back({{"id", "p" + std::to_string(i)}, {"name", "n"}, {"context", ""}});
  }
  Json withoutProjects = classifyAnswer(twoProjects, "none");
  withoutProjects.erase("projects");
  Json unlisted = classifyAnswer(Json::array({twoProjects[0]}), "p-1");
  unlisted["answers"]["project"] = choice("p-2", {"none", "p-1", "p-2"});
  Json noUsage = classifyAnswer(twoProjects, "none");
  noUsage.erase("usage");
  for (const Json& body :
       {withoutProjects, classifyAnswer(tooMany, "none"), unlisted, noUsage,
        classifyAnswer(Json::array({{{"id", "none"}, {"name", "x"}, {"context", ""}}}), "none")}) {
    answer(body);
    EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::classify(client, observation(), session, "ws-1"); }),
              Kind::invalidResponse)
        << body.dump();
  }
}

TEST_F(TallyvaneActivityTest, SyncMustCountWhatWasSentAndFiltersTheIconsAsked) {
  const ActivityEpisodeSyncRequest three{{syncItem(1), syncItem(2), syncItem(3)}, {}};
  answer(R"({"accepted":3,"deleted":0})");
  EXPECT_EQ(TallyvaneActivity::sync(client, three, session, "ws-1"), ActivityEpisodeSyncReceipt());
  EXPECT_EQ(StrictJson::parse(lastRequest().body), three.toJson());
  EXPECT_EQ(lastRequest().url, "http://localhost:3000/api/internal/workspaces/ws-1/activity/sync");

  for (const char* body :
       {R"({"accepted":2,"deleted":0})", R"({"accepted":3,"deleted":1})", R"({"accepted":3})",
        R"({"accepted":"3","deleted":0})", R"({"accepted":3.5,"deleted":0})", "[3,0]"}) {
    answer(body);
    EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::sync(client, three, session, "ws-1"); }),
              Kind::invalidResponse)
        << body;
  }

  const std::pair<std::string, std::vector<std::string>> iconLists[] = {
      {R"(["org.a","org.a","org b","","-org.c","org.d",")" + std::string(256, 'x') + R"("])",
       {"org.a", "org.d"}},
      {"7", {}},
      {R"(["org.a",7])", {}},
      {"null", {}},
  };
  const ActivityEpisodeSyncRequest empty{{}, {Uuid(), Uuid()}};
  for (const auto& [list, expected] : iconLists) {
    answer(R"({"accepted":0,"deleted":2,"missingApplicationIcons":)" + list + "}");
    EXPECT_EQ(TallyvaneActivity::sync(client, empty, session, "ws-1").missingApplicationIcons(), expected)
        << list;
  }
}

TEST_F(TallyvaneActivityTest, SyncRefusesABodyOverTheLimit) {
  ActivityEpisodeSyncRequest big;
  big.deletedEpisodeIds.assign(1'700, Uuid());
  ASSERT_GT(big.toJson().dump().size(), TallyvaneActivity::maximumRequestBytes);
  EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::sync(client, big, session, "ws-1"); }),
            Kind::invalidRequest);
  EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(TallyvaneActivityTest, SyncSendsABodyOfExactlyTheLimit) {
  // One item's revision pads the body to the byte.
  const auto withBody = [](std::size_t bytes) {
    ActivityEpisodeSyncRequest request{{syncItem(1)}, std::vector<Uuid>(1'600, Uuid())};
    const std::size_t base = StrictJson::dumpCompact(request.toJson()).size();
    Json item = request.episodes[0].toJson();
    item["revision"] = std::string(1 + bytes - base, 'r');
    request.episodes[0] = ActivityEpisodeSyncItem::fromJson(item);
    return request;
  };
  const std::size_t limit = TallyvaneActivity::maximumRequestBytes;
  answer(R"({"accepted":1,"deleted":1600,"missingApplicationIcons":[]})");
  TallyvaneActivity::sync(client, withBody(limit), session, "ws-1");
  EXPECT_EQ(lastRequest().body.size(), limit);

  EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::sync(client, withBody(limit + 1), session, "ws-1"); }),
            Kind::invalidRequest);
  EXPECT_EQ(transport->requestCount(), 1u);
}

TEST_F(TallyvaneActivityTest, IconUploadReturnsTheSavedCountWithinWhatWasSent) {
  for (int saved : {0, 3}) {
    answer(R"({"saved":)" + std::to_string(saved) + "}");
    EXPECT_EQ(TallyvaneActivity::uploadApplicationIcons(client, icons(3), session, "ws-1"), saved);
  }
  EXPECT_EQ(StrictJson::parse(lastRequest().body)["icons"][2], icons(3)[2].toJson());
  for (const char* body : {R"({"saved":4})", R"({"saved":-1})", R"({"saved":"1"})", "{}"}) {
    answer(body);
    EXPECT_EQ(
        apiErrorKindOf([&] { TallyvaneActivity::uploadApplicationIcons(client, icons(3), session, "ws-1"); }),
        Kind::invalidResponse)
        << body;
  }
}

// The same calls against the service over the live transport.
class TallyvaneActivityServiceTest : public ::testing::Test {
 protected:
  FakeActivityService service;
  TallyvaneClient client{service.origin(), std::make_shared<LiveQelTransport>()};
  TallyvaneSession session{"tv_session=abc", "user-1"};
};

TEST_F(TallyvaneActivityServiceTest, RoundTripsEveryCall) {
  EXPECT_EQ(TallyvaneActivity::connect(client, session, "ws-1").projects,
            (std::vector<WorkProject>{{"p-1", "Website", "The public site"}}));

  service.answerAlways(Route::classify, classifyAnswer(twoProjects, "p-1").dump());
  EXPECT_EQ(TallyvaneActivity::classify(client, observation(), session, "ws-1")
                .classification.projectSnapshot->name,
            "Website");

  Observation seen = observation();
  ActivityEpisode episode =
      ActivityEpisode::make(Uuid::random(), {{seen.id, seen.start, seen.end}}, ActivityEpisodeState::queued);
  const ActivitySummaryRequest summaryRequest(episode, {seen});
  const ActivityEpisodeResult result = TallyvaneActivity::summarize(client, summaryRequest, session, "ws-1");
  EXPECT_EQ(result.referencedObservationIDs, std::vector<Uuid>{seen.id});

  FakeActivityService::Defaults defaults;
  defaults.missingApplicationIcons = R"(["org.example.editor","bad id"])";
  service.setDefaults(defaults);
  EXPECT_EQ(
      TallyvaneActivity::sync(client, {{syncItem(1)}, {Uuid()}}, session, "ws-1").missingApplicationIcons(),
      std::vector<std::string>{"org.example.editor"});
  EXPECT_EQ(TallyvaneActivity::uploadApplicationIcons(client, icons(2), session, "ws-1"), 2);

  for (const auto& request : service.requests()) {
    EXPECT_EQ(request.header("Cookie"), "tv_session=abc") << request.path;
    EXPECT_EQ(request.header("Origin"), service.origin()) << request.path;
  }
  EXPECT_EQ(service.requests().size(), 5u);
}

TEST_F(TallyvaneActivityServiceTest, ServiceErrorsAndBrokenAnswersPassAsTheClientReportsThem) {
  service.failNext(Route::sync, 503, "INTERNAL_ERROR", "120");
  const auto unavailable = apiErrorOf([&] { TallyvaneActivity::sync(client, {}, session, "ws-1"); });
  ASSERT_TRUE(unavailable);
  EXPECT_EQ(unavailable->kind(), Kind::http);
  EXPECT_EQ(unavailable->status(), 503);
  EXPECT_EQ(unavailable->code(), "INTERNAL_ERROR");
  EXPECT_EQ(unavailable->retryAfter(), 120);

  service.failNext(Route::summarize, 502, "ACTIVITY_SUMMARY_INVALID_RESPONSE");
  Observation seen = observation();
  const ActivitySummaryRequest summaryRequest(
      ActivityEpisode::make(Uuid::random(), {{seen.id, seen.start, seen.end}}, ActivityEpisodeState::queued),
      {seen});
  EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::summarize(client, summaryRequest, session, "ws-1"); }),
            Kind::invalidResponse);

  // A summary of another episode, or not JSON at all, is an invalid answer.
  service.answerNext(
      Route::summarize, 200,
      R"({"episodeId":")" + Uuid().string() +
          R"(","revision":"r","title":"t","summary":"s","referencedObservationIds":[")" + seen.id.string() +
          R"("],"model":"m","promptVersion":"activity-summary-v2","usage":{"inputTokens":1,"outputTokens":1}})");
  EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::summarize(client, summaryRequest, session, "ws-1"); }),
            Kind::invalidResponse);
  service.answerNext(Route::context, 200, "{\"workspace\":");
  EXPECT_EQ(apiErrorKindOf([&] { TallyvaneActivity::connect(client, session, "ws-1"); }),
            Kind::invalidResponse);

  service.failNext(Route::appIcons, 429, "SOMETHING_NEW");
  const auto limited =
      apiErrorOf([&] { TallyvaneActivity::uploadApplicationIcons(client, icons(1), session, "ws-1"); });
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->status(), 429);
  EXPECT_EQ(limited->code(), "HTTP_ERROR");
}

TEST_F(TallyvaneActivityServiceTest, AnUnreachableServiceIsATransportFailure) {
  service.server().stop();
  try {
    TallyvaneActivity::connect(client, session, "ws-1");
    FAIL() << "a stopped service answered";
  } catch (const NetworkError& error) {
    EXPECT_TRUE(ActivitySyncRetryPolicy::isTransportFailure(error)) << static_cast<int>(error.code());
    EXPECT_EQ(ActivitySyncRetryPolicy::availabilityDelay(error, 0), 60);
  }
}

}  // namespace
}  // namespace tallyvane
