#include "fakeservice/DevService.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "activity/TallyvaneAPIError.h"
#include "evidence/ActivitySummaryRequest.h"
#include "fakeservice/FaultInjection.h"
#include "fakeservice/ServiceHost.h"
#include "net/LiveQelTransport.h"
#include "service/AppIdentity.h"
#include "service/MacSignInRequest.h"
#include "service/TallyvaneActivity.h"
#include "service/TallyvaneSignIn.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownError.h"
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane {
namespace {

using testing::thrownError;

constexpr const char* website = "a0a1b2c3-0000-4000-8000-000000000001";
constexpr const char* support = "a0a1b2c3-0000-4000-8000-000000000003";

// The development service on a loopback port, its request log, and a client of the application
// speaking to it over real HTTP.
class DevServiceTest : public ::testing::Test {
 protected:
  explicit DevServiceTest(DevService::Options options = {}) : service(withClock(std::move(options))) {}

  DevService::Options withClock(DevService::Options options) {
    options.clock = [this] {
      std::lock_guard lock(clockMutex);
      return now;
    };
    return options;
  }

  void SetUp() override { host.start(); }

  void advance(double seconds) {
    std::lock_guard lock(clockMutex);
    now = now + seconds;
  }

  // The browser's part of a sign-in: the authorize page, then its "Continue" link; the callback
  // URL it redirects to.
  std::string approvedCallback(const MacSignInRequest& attempt) {
    const LiveQelTransport browser;
    HttpRequest page;
    page.url = attempt.authorizeURL(host.origin());
    const HttpResponse shown = browser.send(page);
    EXPECT_EQ(shown.status, 200);
    EXPECT_NE(shown.body.find("Continue"), std::string::npos);
    EXPECT_NE(shown.body.find(DevService::userEmail), std::string::npos);
    HttpRequest next;
    next.url = host.origin() + "/auth/mac/approve?" + page.url.substr(page.url.find('?') + 1);
    const HttpResponse redirect = browser.send(next);
    EXPECT_EQ(redirect.status, 302);
    return redirect.value("Location").value_or("");
  }

  MacSignIn signIn() {
    const MacSignInRequest attempt =
        MacSignInRequest::make(std::string(AppIdentity::developmentCallbackScheme));
    return TallyvaneSignIn::redeemSignIn(client, attempt.code(approvedCallback(attempt)), attempt.verifier);
  }

  ServiceHost::Options hostOptions() {
    ServiceHost::Options options;
    options.keepAliveInterval = std::chrono::milliseconds(50);
    options.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
    };
    return options;
  }

  std::vector<std::string> logLines() {
    std::lock_guard lock(logMutex);
    return log;
  }

  std::mutex clockMutex;
  Date now{7.9e8};
  std::mutex logMutex;
  std::vector<std::string> log;
  DevService service;
  ServiceHost host{service, hostOptions()};
  TallyvaneClient client{host.origin(), std::make_shared<LiveQelTransport>()};
};

// "Open Tallyvane on the Web" lands on a page that names the signed-in user, not on a refusal.
TEST_F(DevServiceTest, TheWebApplicationPathShowsASignedInPage) {
  const LiveQelTransport browser;
  for (const std::string path : {"/app", "/app/", "/app/day"}) {
    HttpRequest page;
    page.url = host.origin() + path;
    const HttpResponse shown = browser.send(page);
    EXPECT_EQ(shown.status, 200) << path;
    EXPECT_EQ(shown.value("Content-Type"), std::optional<std::string>("text/html; charset=utf-8")) << path;
    EXPECT_NE(shown.body.find(DevService::userEmail), std::string::npos) << path;
  }
  HttpRequest other;
  other.url = host.origin() + "/application";
  EXPECT_EQ(browser.send(other).status, 401);
}

TEST_F(DevServiceTest, SignInCodesAreSingleUseAndTheLogKeepsThemOut) {
  const MacSignInRequest attempt =
      MacSignInRequest::make(std::string(AppIdentity::developmentCallbackScheme));
  const std::string callback = approvedCallback(attempt);
  EXPECT_EQ(callback.rfind(std::string(AppIdentity::developmentCallbackScheme) + "://auth/callback?code=", 0),
            0u)
      << callback;
  const std::string code = attempt.code(callback);  // also checks the state came back

  const MacSignIn signedIn = TallyvaneSignIn::redeemSignIn(client, code, attempt.verifier);
  EXPECT_EQ(signedIn.workspaceID, DevService::homeWorkspaceID);
  EXPECT_EQ(client.account(signedIn.session).email, DevService::userEmail);

  const auto reuse =
      thrownError<TallyvaneAPIError>([&] { TallyvaneSignIn::redeemSignIn(client, code, attempt.verifier); });
  ASSERT_TRUE(reuse);
  EXPECT_EQ(reuse->status(), 400);

  for (const std::string& line : logLines()) {
    for (const std::string& secret : {code, attempt.state, attempt.challenge(), signedIn.session.cookie}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }

  TallyvaneSignIn::signOut(client, signedIn.session);
  const auto after = thrownError<TallyvaneAPIError>([&] { client.account(signedIn.session); });
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status(), 401);
}

TEST_F(DevServiceTest, CodesFailWithAnotherVerifierOrWhenOld) {
  const struct {
    const char* name;
    bool otherVerifier;
    double wait;
  } cases[] = {{"other verifier", true, 0}, {"six minutes later", false, 360}};
  for (const auto& c : cases) {
    const MacSignInRequest attempt = MacSignInRequest::make(std::string(AppIdentity::releaseCallbackScheme));
    const std::string callback = approvedCallback(attempt);
    EXPECT_EQ(callback.rfind(std::string(AppIdentity::releaseCallbackScheme) + "://", 0), 0u) << c.name;
    const std::string code = attempt.code(callback);
    advance(c.wait);
    const std::string verifier = c.otherVerifier ? MacSignInRequest::make("x").verifier : attempt.verifier;
    EXPECT_TRUE(thrownError<TallyvaneAPIError>([&] {
      TallyvaneSignIn::redeemSignIn(client, code, verifier);
    })) << c.name;
    // A failed try spends the code.
    EXPECT_TRUE(thrownError<TallyvaneAPIError>([&] {
      TallyvaneSignIn::redeemSignIn(client, code, attempt.verifier);
    })) << c.name;
  }
}

TEST_F(DevServiceTest, WorkspacesSortByNumberAndOneIsAClients) {
  const MacSignIn signedIn = signIn();
  std::vector<std::string> names;
  int clientRoles = 0;
  for (const TallyvaneWorkspaceChoice& workspace : client.workspaces(signedIn.session)) {
    names.push_back(workspace.name);
    clientRoles += workspace.tracksTime() ? 0 : 1;
  }
  EXPECT_EQ(clientRoles, 1);
  EXPECT_NE(std::find(names.begin(), names.end(), "Studio 2"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Studio 10"), names.end());
  EXPECT_EQ(TallyvaneActivity::connect(client, signedIn.session, signedIn.workspaceID).workspace.name,
            "Studio 2");
}

TEST_F(DevServiceTest, StartsAndStopsHonourIdempotencyKeysAndEachChangeIsStreamed) {
  const MacSignIn signedIn = signIn();
  const TallyvaneSession& session = signedIn.session;
  const std::string& ws = signedIn.workspaceID;
  TimeChangeStream changes = TallyvaneClientTimers::timeChanges(client, session);
  EXPECT_EQ(changes.next(), TimeChange::ready);

  const RunningTimer started =
      TallyvaneClientTimers::startTimer(client, website, true, "Fix the header", "key-1", session, ws);
  EXPECT_EQ(changes.next(), TimeChange::changed);
  EXPECT_EQ(
      TallyvaneClientTimers::startTimer(client, website, true, "Fix the header", "key-1", session, ws).id,
      started.id);
  const auto conflict = thrownError<TallyvaneAPIError>(
      [&] { TallyvaneClientTimers::startTimer(client, support, true, {}, "key-1", session, ws); });
  ASSERT_TRUE(conflict);
  EXPECT_EQ(conflict->code(), "IDEMPOTENCY_CONFLICT");
  EXPECT_EQ(TallyvaneClientTimers::activeTimer(client, session), started);

  advance(600);
  TallyvaneClientTimers::stopTimer(client, started.id, "key-2", session, ws);
  EXPECT_EQ(changes.next(), TimeChange::changed);
  TallyvaneClientTimers::stopTimer(client, started.id, "key-2", session, ws);
  const auto again = thrownError<TallyvaneAPIError>(
      [&] { TallyvaneClientTimers::stopTimer(client, started.id, "key-3", session, ws); });
  ASSERT_TRUE(again);
  EXPECT_EQ(again->code(), "TIMER_NOT_FOUND");
  EXPECT_EQ(TallyvaneClientTimers::activeTimer(client, session), std::nullopt);
  changes.cancel();

  // The stopped timer became an entry: listed, counted today, editable and deletable.
  const std::vector<RecentTimer> recent = TallyvaneClientTimers::recentTimers(client, 5, session, ws);
  ASSERT_EQ(recent.size(), 1u);
  const std::vector<TimerEntry> entries =
      TallyvaneClientTimers::timeEntries(client, {now - 3600, now + 60}, session, ws, now);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(TallyvaneClientTimers::todaySummary(client, "UTC", session, ws).trackedSeconds, 600);
  const TimerEntryInterval shorter{entries[0].startedAt, entries[0].startedAt + 300};
  EXPECT_EQ(TallyvaneClientTimers::updateTimeEntry(client, entries[0], shorter, session, ws).endedAt,
            shorter.end);
  TallyvaneClientTimers::deleteTimeEntry(client, entries[0], session, ws);
  EXPECT_TRUE(TallyvaneClientTimers::timeEntries(client, {now - 3600, now + 60}, session, ws, now).empty());
}

TEST_F(DevServiceTest, TimeEntryChangesAreRefusedWithTheServiceCodes) {
  const MacSignIn signedIn = signIn();
  const TallyvaneSession& session = signedIn.session;
  const std::string& ws = signedIn.workspaceID;
  // Two entries of ten minutes, one minute apart, then a running timer.
  const RunningTimer first = TallyvaneClientTimers::startTimer(client, website, false, {}, "k1", session, ws);
  advance(600);
  TallyvaneClientTimers::stopTimer(client, first.id, "k2", session, ws);
  advance(60);
  TallyvaneClientTimers::startTimer(client, support, false, {}, "k3", session, ws);
  advance(600);
  const RunningTimer third = TallyvaneClientTimers::startTimer(client, website, false, {}, "k4", session, ws);
  advance(60);
  const std::vector<TimerEntry> entries =
      TallyvaneClientTimers::timeEntries(client, {now - 3600, now}, session, ws, now);
  // The running timer is no entry of the list yet.
  ASSERT_EQ(entries.size(), 2u);
  const TimerEntry& earlier = entries[0];
  const TimerEntry& later = entries[1];
  TimerEntry runningOne = earlier;
  runningOne.id = third.id;
  TimerEntry missing = earlier;
  missing.id = "0d0d0d0d-0000-4000-8000-00000000abcd";

  const struct {
    const char* name;
    std::function<void()> change;
    int status;
    const char* code;
  } cases[] = {
      {"overlapping the next entry",
       [&] {
         TallyvaneClientTimers::updateTimeEntry(client, earlier, {earlier.startedAt, later.startedAt + 1},
                                                session, ws);
       },
       409, "TIME_OVERLAP"},
      {"overlapping the running timer",
       [&] {
         TallyvaneClientTimers::updateTimeEntry(client, later, {later.startedAt, now - 1}, session, ws);
       },
       409, "TIME_OVERLAP"},
      {"ending after now",
       [&] {
         TallyvaneClientTimers::updateTimeEntry(client, earlier, {earlier.startedAt, now + 60}, session, ws);
       },
       422, "FUTURE_INTERVAL"},
      {"the running timer", [&] { TallyvaneClientTimers::deleteTimeEntry(client, runningOne, session, ws); },
       409, "ENTRY_NOT_COMPLETED"},
      {"an unknown entry", [&] { TallyvaneClientTimers::deleteTimeEntry(client, missing, session, ws); }, 404,
       "ENTRY_NOT_FOUND"},
  };
  for (const auto& c : cases) {
    const auto error = thrownError<TallyvaneAPIError>(c.change);
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->status(), c.status) << c.name;
    EXPECT_EQ(error->code(), c.code) << c.name;
  }

  // Touching edges are no overlap; a voided entry is gone.
  const TimerEntryInterval touching{earlier.startedAt, later.startedAt};
  TallyvaneClientTimers::updateTimeEntry(client, earlier, touching, session, ws);
  TallyvaneClientTimers::deleteTimeEntry(client, earlier, session, ws);
  const auto gone = thrownError<TallyvaneAPIError>(
      [&] { TallyvaneClientTimers::deleteTimeEntry(client, earlier, session, ws); });
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->code(), "ENTRY_NOT_FOUND");
}

TEST_F(DevServiceTest, OpenEventStreamsLeaveWorkersForOtherRequests) {
  // Each stream holds a worker for as long as it is open; the application opens one per run, and
  // the streams of runs that quit stay open until their next keep-alive fails.
  const MacSignIn signedIn = signIn();
  std::vector<TimeChangeStream> streams;
  for (int index = 0; index < 16; ++index) {
    streams.push_back(TallyvaneClientTimers::timeChanges(client, signedIn.session));
    ASSERT_EQ(streams.back().next(), TimeChange::ready);
  }
  EXPECT_EQ(TallyvaneClientTimers::activeTimer(client, signedIn.session), std::nullopt);
  for (TimeChangeStream& stream : streams)
    stream.cancel();
}

TEST_F(DevServiceTest, EveryEntryArrivesAcrossPages) {
  const MacSignIn signedIn = signIn();
  for (int i = 0; i < 120; ++i) {
    TallyvaneClientTimers::startTimer(client, website, false, {}, "start-" + std::to_string(i),
                                      signedIn.session, signedIn.workspaceID);
    advance(60);
  }
  // 119 entries stopped by the next start, across two pages of 100.
  const std::vector<TimerEntry> entries = TallyvaneClientTimers::timeEntries(
      client, {Date(0), now + 60}, signedIn.session, signedIn.workspaceID, now);
  EXPECT_EQ(entries.size(), 119u);
  EXPECT_LT(entries.front().startedAt, entries.back().startedAt);
}

TEST_F(DevServiceTest, ClassificationAnswersValidateAndFollowTheKeywords) {
  const MacSignIn signedIn = signIn();
  const struct {
    const char* application;
    const char* title;
    const char* category;
    std::optional<std::string> project;
  } cases[] = {
      {"Terminal", "make test", "development", std::nullopt},
      {"Browser", "Website - Figma", "design", website},
      {"Mail", "Re: Support question", "communication", support},
      {"Player", "Relaxing music", "unknown", std::nullopt},
  };
  for (const auto& c : cases) {
    const Observation seen = Observation::make(Date(100), Date(110), c.application, "org.example.app",
                                               c.title, "", std::nullopt, TrackingDisposition::review);
    const TallyvaneActivityResult result =
        TallyvaneActivity::classify(client, seen, signedIn.session, signedIn.workspaceID);
    EXPECT_EQ(result.classification.category.choice, c.category) << c.title;
    EXPECT_EQ(result.classification.project.choice, c.project.value_or("none")) << c.title;
    EXPECT_GT(result.classification.inputTokens, 0) << c.title;
  }

  const Observation seen = Observation::make(Date(100), Date(110), "Editor", "org.example.editor", "Notes",
                                             "Hello", std::nullopt, TrackingDisposition::review);
  const ActivitySummaryRequest request(
      ActivityEpisode::make(Uuid::random(), {{seen.id, seen.start, seen.end}}, ActivityEpisodeState::queued),
      {seen});
  const ActivityEpisodeResult summary =
      TallyvaneActivity::summarize(client, request, signedIn.session, signedIn.workspaceID);
  EXPECT_EQ(summary.title, "Worked in Editor");
  EXPECT_EQ(summary.referencedObservationIDs, std::vector<Uuid>{seen.id});
}

TEST_F(DevServiceTest, SyncAsksForEachMissingIconUntilItIsUploaded) {
  const MacSignIn signedIn = signIn();
  const Json item = {{"episodeId", Uuid::random().string()},
                     {"revision", "r"},
                     {"start", "2024-01-01T00:00:00.000Z"},
                     {"end", "2024-01-01T00:10:00.000Z"},
                     {"title", "t"},
                     {"summary", "s"},
                     {"category", "design"},
                     {"applications", {"Editor", "Browser"}},
                     {"applicationIds", {"org.example.editor", "org.example.browser"}}};
  ActivityEpisodeSyncRequest request;
  request.episodes = {ActivityEpisodeSyncItem::fromJson(item)};
  request.deletedEpisodeIds = {Uuid::random()};
  EXPECT_EQ(TallyvaneActivity::sync(client, request, signedIn.session, signedIn.workspaceID)
                .missingApplicationIcons(),
            (std::vector<std::string>{"org.example.browser", "org.example.editor"}));

  const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
  EXPECT_EQ(TallyvaneActivity::uploadApplicationIcons(
                client, {*ActivityApplicationIcon::make("org.example.editor", png)}, signedIn.session,
                signedIn.workspaceID),
            1);
  EXPECT_EQ(TallyvaneActivity::sync(client, request, signedIn.session, signedIn.workspaceID)
                .missingApplicationIcons(),
            (std::vector<std::string>{"org.example.browser"}));
}

TEST_F(DevServiceTest, MalformedBodiesAreRefusedNotFollowed) {
  const MacSignIn signedIn = signIn();
  const std::string workspace = host.origin() + "/api/internal/workspaces/" + signedIn.workspaceID + "/";
  const struct {
    const char* tail;
    const char* body;
  } cases[] = {
      {"activity/sync", R"({"episodes":[{}],"deletedEpisodeIds":[]})"},
      {"activity/sync", R"({"episodes":[1]})"},
      {"activity/summarize", R"({"episodeId":"e","revision":"r","samples":[{}]})"},
      {"activity/classify", R"({"application":""})"},
      {"timers/start", R"({"billable":true})"},
      {"timers/start", "not json"},
  };
  const auto post = [&](const std::string& tail, const std::string& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = workspace + tail;
    request.headers = {{"Cookie", signedIn.session.cookie}, {"Idempotency-Key", "k"}};
    request.body = body;
    return LiveQelTransport().send(request);
  };
  for (const auto& c : cases) {
    EXPECT_EQ(post(c.tail, c.body).status, 400) << c.tail << " " << c.body;
  }
  // Icons without a usable identifier or image are not saved.
  EXPECT_EQ(post("activity/app-icons", R"({"icons":[{},{"bundleId":"a"}]})").body, R"({"saved":0})");
}

class DevServiceStateTest : public ::testing::Test {
 protected:
  testing::TemporaryFolder folder;
};

TEST_F(DevServiceStateTest, TheSessionAndTheRunningTimerOutliveTheProgram) {
  DevService::Options options;
  options.statePath = folder / "state.json";
  options.approveAtOnce = true;
  MacSignIn signedIn;
  RunningTimer started;
  {
    DevService service(options);
    ServiceHost host(service, {});
    host.start();
    const TallyvaneClient client(host.origin(), std::make_shared<LiveQelTransport>());
    const MacSignInRequest attempt = MacSignInRequest::make(std::string(AppIdentity::releaseCallbackScheme));
    HttpRequest page;
    page.url = attempt.authorizeURL(host.origin());
    const HttpResponse redirect = LiveQelTransport().send(page);
    signedIn = TallyvaneSignIn::redeemSignIn(client, attempt.code(redirect.value("Location").value_or("")),
                                             attempt.verifier);
    started = TallyvaneClientTimers::startTimer(client, website, false, {}, "k", signedIn.session,
                                                signedIn.workspaceID);
  }
  DevService service(options);
  ServiceHost host(service, {});
  host.start();
  const TallyvaneClient client(host.origin(), std::make_shared<LiveQelTransport>());
  const std::optional<RunningTimer> running = TallyvaneClientTimers::activeTimer(client, signedIn.session);
  ASSERT_TRUE(running);
  EXPECT_EQ(running->id, started.id);
}

FaultInjection::Options faults(void (*set)(FaultInjection::Options&)) {
  FaultInjection::Options options;
  set(options);
  return options;
}

ServiceHost::Options listeningOn(const char* address) {
  ServiceHost::Options options;
  options.address = address;
  return options;
}

TEST(DevServiceFaultTest, InjectedFailuresReachTheClientAsServiceErrors) {
  const struct {
    const char* name;
    FaultInjection::Options faults;
    int status;
    std::optional<double> retryAfter;
  } cases[] = {
      {"429", faults([](FaultInjection::Options& o) { o.fail429Seconds = 7; }), 429, 7.0},
      {"401", faults([](FaultInjection::Options& o) { o.fail401 = true; }), 401, std::nullopt},
      {"503", faults([](FaultInjection::Options& o) { o.failRate = 1; }), 503, std::nullopt},
  };
  for (const auto& c : cases) {
    DevService service({});
    FaultInjection faulty(service, c.faults);
    ServiceHost host(faulty, {});
    host.start();
    const TallyvaneClient client(host.origin(), std::make_shared<LiveQelTransport>());
    const auto error = thrownError<TallyvaneAPIError>([&] { client.account({"tv_session=x", "u"}); });
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->status(), c.status) << c.name;
    EXPECT_EQ(error->retryAfter(), c.retryAfter) << c.name;
  }
}

TEST(DevServiceFaultTest, TheTimeEntrySwitchRefusesEveryEntryChangeWithItsCode) {
  DevService service({});
  FaultInjection::Options options;
  options.timeEntryError = "ENTRY_CHANGED";
  FaultInjection faulty(service, options);
  ServiceHost host(faulty, {});
  host.start();
  const TallyvaneClient client(host.origin(), std::make_shared<LiveQelTransport>());
  TimerEntry entry;
  entry.id = "0d0d0d0d-0000-4000-8000-00000000abcd";
  entry.status = "completed";
  entry.startedAt = Date(7e8);
  entry.endedAt = Date(7e8 + 60);
  const TallyvaneSession session{"tv_session=x", "u"};
  const auto update = thrownError<TallyvaneAPIError>([&] {
    TallyvaneClientTimers::updateTimeEntry(client, entry, *entry.interval(), session,
                                           DevService::homeWorkspaceID);
  });
  const auto deletion = thrownError<TallyvaneAPIError>(
      [&] { TallyvaneClientTimers::deleteTimeEntry(client, entry, session, DevService::homeWorkspaceID); });
  for (const auto& error : {update, deletion}) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 409);
    EXPECT_EQ(error->code(), "ENTRY_CHANGED");
  }
  // Other calls pass: the account answers that the session is unknown, not the time-entry code.
  const auto account = thrownError<TallyvaneAPIError>([&] { client.account(session); });
  ASSERT_TRUE(account);
  EXPECT_NE(account->code(), "ENTRY_CHANGED");
  EXPECT_FALSE(FaultInjection::timeEntryErrorStatus("entry_changed"));
}

TEST(DevServiceFaultTest, AReadOnlyWorkspaceRefusesItsTimerCallsAlone) {
  DevService service({});
  FaultInjection::Options options;
  options.readOnlyWorkspace = "ws-studio-10";
  FaultInjection faulty(service, options);
  for (const auto& [path, refused] : std::vector<std::pair<std::string, bool>>{
           {"/api/internal/workspaces/ws-studio-10/mobile/summary", true},
           {"/api/internal/workspaces/ws-studio-10/time-entries", true},
           {"/api/internal/workspaces/ws-studio-10/time-entries/e1", true},
           {"/api/internal/workspaces/ws-studio-10/timers/start", true},
           {"/api/internal/workspaces/ws-studio-10/timers/t1/stop", true},
           {"/api/internal/workspaces/ws-studio-10/activity/context", false},
           {"/api/internal/workspaces/ws-studio-2/mobile/summary", false},
           {"/api/internal/workspaces/ws-studio-100/mobile/summary", false},
           {"/api/internal/timer", false},
       }) {
    HttpRequest request;
    request.method = "GET";
    request.url = "http://127.0.0.1:1" + path;
    const ServiceReply reply = faulty.handle(request);
    EXPECT_EQ(
        reply.response.status == 403 && reply.response.body.find("CLIENT_READ_ONLY") != std::string::npos,
        refused)
        << path;
  }
}

// Asks the service for a page with the connection to be closed and reads until the service has
// closed it: the service's end of the connection, on its port, is then in TIME-WAIT.
void requestClosedByTheService(int port) {
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(connection, 0);
  // A service that never answers fails the test instead of holding it.
  const timeval limit{30, 0};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  const std::string request = "GET /app HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(send(connection, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  char buffer[4096];
  while (recv(connection, buffer, sizeof(buffer), 0) > 0) {
  }
  close(connection);
}

// scripts/run keeps the service's port across a restart: a new service binds the port of one that
// just ended with connections still in TIME-WAIT, and never the port a running service listens on.
TEST(DevServiceHostTest, TakesTheLastRunsPortButNeverARunningOnes) {
  DevService service({});
  ServiceHost::Options samePort = listeningOn("127.0.0.1");
  {
    ServiceHost first(service, listeningOn("127.0.0.1"));
    first.start();
    samePort.port = first.port();
    EXPECT_THROW({ ServiceHost second(service, samePort); }, std::runtime_error);
    requestClosedByTheService(first.port());
  }
  ServiceHost again(service, samePort);
  EXPECT_EQ(again.port(), samePort.port);
}

TEST(DevServiceHostTest, RefusesEveryAddressButLoopback) {
  DevService service({});
  for (const char* address : {"0.0.0.0", "192.168.1.2", "::", "localhost", ""}) {
    EXPECT_THROW({ ServiceHost refused(service, listeningOn(address)); }, std::invalid_argument) << address;
  }
  ServiceHost host(service, listeningOn("127.0.0.1"));
  EXPECT_GT(host.port(), 0);
}

}  // namespace
}  // namespace tallyvane
