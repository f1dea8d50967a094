#include <functional>
#include <memory>
#include <vector>

#include "ClassificationFixture.h"
#include "support/DayModelFixtures.h"

namespace tallyvane::testing {
namespace {

constexpr const char* stillOrganizing =
    "Some activity is still being organized. Tallyvane will retry automatically.";
constexpr const char* notOrganized =
    "Some activity could not be organized. It is still saved on this computer.";
constexpr const char* reconnecting =
    "Your activity is saved on this computer. Tallyvane will reconnect automatically.";
constexpr const char* signInAgain = "Sign in to Tallyvane again to keep syncing activity.";

TEST_F(ClassificationTest, ClassifiesNewestFirstAndReusesTheAnswerToAnIdenticalRequest) {
  const Observation older = capture(120);
  const Observation newer = capture(60);
  classify();

  EXPECT_EQ(classifyRequests(), 1U);
  const Observation first = stored(newer.id);
  const Observation second = stored(older.id);
  ASSERT_TRUE(first.classification && second.classification);
  EXPECT_EQ(first.classification->inputTokens, 120);
  EXPECT_EQ(first.classification->reusedFromObservationID, std::nullopt);
  EXPECT_EQ(second.classification->reusedFromObservationID, newer.id);
  EXPECT_EQ(second.classification->inputTokens, 0);
  EXPECT_EQ(second.classification->classifiedAt, first.classification->classifiedAt);
  EXPECT_EQ(first.attempts, 1);
  EXPECT_EQ(second.attempts, 1);
  EXPECT_EQ(classifier().cache().size(), 1U);
  EXPECT_EQ(controller->classificationStatus(), "Activity saved");
}

// The store's list leaves the screen text in the records: each request reads its own, and
// observations that differ only in their text are not answered from one another's request.
TEST_F(ClassificationTest, EachRequestCarriesTheScreenTextOfItsRecord) {
  capture(120, "Budget review for the third quarter");
  capture(60, "Release notes for version two");
  classify();

  std::vector<std::string> bodies;
  for (const HttpRequest& request : transport->requests()) {
    if (request.url == origin + classifyPath())
      bodies.push_back(request.body);
  }
  ASSERT_EQ(bodies.size(), 2U);
  EXPECT_NE(bodies[0].find("Release notes for version two"), std::string::npos);
  EXPECT_NE(bodies[1].find("Budget review for the third quarter"), std::string::npos);
}

// A window left as it is asks the same request at every tick; one that differs in anything the
// request carries is never answered with another's answer, whichever was asked just before.
TEST_F(ClassificationTest, AnAnswerIsReusedOnlyForTheSameApplicationTitleAndText) {
  const Observation first = capture(60);
  classify();
  ASSERT_EQ(classifier().cache().size(), 1U);
  const auto same = [&] {
    return Observation::make(now() - 10, now(), first.application, first.bundleIdentifier, first.windowTitle,
                             "Quarterly report draft", std::nullopt, TrackingDisposition::review);
  };
  struct Case {
    const char* name;
    std::function<void(Observation&)> change;
  };
  const Case cases[] = {
      {"application", [](Observation& o) { o.application = "Spreadsheet"; }},
      {"title", [](Observation& o) { o.windowTitle = "Report (2)"; }},
      {"text", [](Observation& o) { o.text = "Quarterly report draft, second page"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(classifier().answeredFromCache(same()).has_value());
    Observation other = same();
    c.change(other);
    EXPECT_FALSE(classifier().answeredFromCache(other).has_value());
    EXPECT_FALSE(classifier().answeredFromCache(other).has_value());
    EXPECT_TRUE(classifier().answeredFromCache(same()).has_value());
  }
}

TEST_F(ClassificationTest, ACachedAnswerLastsSixHundredSecondsFromItsRequestAndIsNeverExtended) {
  const Observation first = capture(0);
  classify();
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(300));
  const Observation hit = capture(0);
  classify();
  EXPECT_EQ(classifyRequests(), 1U);
  EXPECT_EQ(stored(hit.id).classification->reusedFromObservationID, first.id);

  // 600 seconds after the first answer it no longer counts, although it was used at 300.
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(300));
  const Observation late = capture(0);
  classify();
  EXPECT_EQ(classifyRequests(), 2U);
  EXPECT_EQ(stored(late.id).classification->reusedFromObservationID, std::nullopt);
  ASSERT_EQ(classifier().cache().size(), 1U);
  EXPECT_EQ(classifier().cache().begin()->second.source, late.id);
}

TEST_F(ClassificationTest, TheCacheIsEmptiedWhenItHoldsTwoHundredFiftySixAnswers) {
  capture(0, "screen 0");
  classify();
  ASSERT_EQ(classifier().cache().size(), 1U);
  // 254 more answers of earlier screens, so that the next one fills the cache.
  const auto answer = classifier().cache().begin()->second;
  for (int i = 1; i < 255; ++i)
    ActivityControllerAccess::cacheAnswer(*controller, "earlier screen " + std::to_string(i), answer);
  capture(0, "screen 255");
  classify();
  EXPECT_EQ(classifier().cache().size(), 256U);
  capture(0, "one more screen");
  classify();
  EXPECT_EQ(classifier().cache().size(), 1U);
  EXPECT_EQ(classifyRequests(), 3U);
}

TEST_F(ClassificationTest, AnAnswerListingNewProjectsStoresThemAndIsCachedForThem) {
  const Json changed = Json::array({Json{{"id", "p-ws-a"}, {"name", "Project alpha"}, {"context", ""}},
                                    Json{{"id", "p-new"}, {"name", "New"}, {"context", "Fresh"}}});
  routeClassify(changed);
  capture(0);
  classify();
  EXPECT_EQ(controller->projects().size(), 2U);
  EXPECT_EQ(store->count("reclassifyReview"), 2U);
  // The next identical screen is asked with the new projects and finds the answer given for them.
  const Observation again = capture(0);
  classify();
  EXPECT_EQ(classifyRequests(), 1U);
  EXPECT_TRUE(stored(again.id).classification->reusedFromObservationID.has_value());
}

TEST_F(ClassificationTest, ExplicitContentMakesTheObservationPrivateAndIsStillCached) {
  routeClassify(alphaProjects(), "adult");
  const Observation seen = capture(0);
  classify();
  EXPECT_EQ(store->count("markPrivate"), 1U);
  const Observation kept = stored(seen.id);
  EXPECT_EQ(kept.disposition, TrackingDisposition::privateActivity);
  EXPECT_EQ(kept.classification, std::nullopt);
  EXPECT_EQ(classifier().cache().size(), 1U);
}

TEST_F(ClassificationTest, AnObservationNotYetDueIsSkippedUntouched) {
  Observation waiting = capture(0, "waiting");
  waiting.nextAttempt = now() + 100;
  waiting.failure = "earlier failure";
  waiting.attempts = 2;
  store->save(waiting);
  const Observation due = capture(30, "due");
  classify();
  EXPECT_EQ(stored(waiting.id).attempts, 2);
  EXPECT_EQ(stored(waiting.id).classification, std::nullopt);
  EXPECT_TRUE(stored(due.id).classification);
  // The record left waiting is taken up once due, though its piece of the list was read before.
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(100));
  classify();
  EXPECT_TRUE(stored(waiting.id).classification);
  EXPECT_EQ(stored(waiting.id).attempts, 3);
}

class ClassificationFailureTest;

struct FailureCase {
  const char* name;
  std::function<void(ClassificationFailureTest&)> arrange;
  std::int64_t attempts;          // after the failure, from 0 before the pass
  std::optional<double> retryIn;  // the observation's next attempt and the block, from now
  bool authentication;
  const char* sentence;
  const char* status;
  std::int64_t availabilityFailures;
};

class ClassificationFailureTest : public ClassificationTest,
                                  public ::testing::WithParamInterface<FailureCase> {
 public:
  void refuse(int status, const std::string& code, std::vector<HttpHeaderField> headers = {}) {
    refuseClassify(status, code, std::move(headers));
  }
  void routeAnswer(std::string body) {
    transport->route("POST", classifyPath(), FakeTransport::response(200, std::move(body)));
  }
  void routeThrow() {
    transport->route("POST", classifyPath(), [](const HttpRequest&) -> HttpResponse {
      throw NetworkError(NetworkError::Code::cannotConnectToHost);
    });
  }
};

TEST_P(ClassificationFailureTest, RecordsTheFailureBlocksAndSaysSo) {
  const FailureCase& c = GetParam();
  c.arrange(*this);
  const Observation seen = capture(0);
  const Observation next = capture(60, "older screen");
  const Date started = now();
  classify();

  const Observation failed = stored(seen.id);
  EXPECT_EQ(failed.attempts, c.attempts);
  EXPECT_TRUE(failed.failure.has_value());
  EXPECT_EQ(failed.classification, std::nullopt);
  if (c.retryIn) {
    EXPECT_EQ(failed.nextAttempt, started + *c.retryIn);
  } else {
    EXPECT_EQ(failed.nextAttempt, std::nullopt);
  }
  EXPECT_EQ(classifier().blockedUntil(), failed.nextAttempt);
  EXPECT_EQ(ActivityControllerAccess::authenticationFailed(*controller), c.authentication);
  EXPECT_EQ(classifier().availabilityFailures(), c.availabilityFailures);
  EXPECT_EQ(controller->error(), c.sentence);
  EXPECT_EQ(ActivityControllerAccess::synchronizationError(*controller), c.sentence);
  EXPECT_EQ(controller->classificationStatus(), c.status);
  // The pass ended at the failure; the next one waits for the block or the latch.
  EXPECT_EQ(stored(next.id).attempts, 0);
  EXPECT_EQ(classifyRequests(), 1U);
  ActivityControllerAccess::classifyPending(*controller);
  EXPECT_EQ(classifier().running(), !c.retryIn && !c.authentication);
  settle([this] { return idle(); });
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ClassificationFailureTest,
    ::testing::Values(
        FailureCase{"Unavailable",
                    [](ClassificationFailureTest& fixture) { fixture.refuse(503, "UNAVAILABLE"); }, 0, 60,
                    false, stillOrganizing, "Waiting to retry", 1},
        FailureCase{"RetryAfter",
                    [](ClassificationFailureTest& fixture) {
                      fixture.refuse(429, "RATE_LIMITED", {{"Retry-After", "900"}});
                    },
                    0, 900, false, stillOrganizing, "Waiting to retry", 1},
        FailureCase{"Transport", [](ClassificationFailureTest& fixture) { fixture.routeThrow(); }, 0, 60,
                    false, reconnecting, "Waiting to retry", 1},
        FailureCase{"InvalidAnswer", [](ClassificationFailureTest& fixture) { fixture.routeAnswer("{}"); }, 1,
                    60, false, notOrganized, "Waiting to retry", 0},
        FailureCase{"Refused", [](ClassificationFailureTest& fixture) { fixture.refuse(400, "BAD_REQUEST"); },
                    5, std::nullopt, false, notOrganized, "Classification needs attention", 0},
        FailureCase{"SignedOut",
                    [](ClassificationFailureTest& fixture) { fixture.refuse(401, "UNAUTHORIZED"); }, 5,
                    std::nullopt, true, signInAgain, "Classification needs attention", 0},
        FailureCase{"Forbidden", [](ClassificationFailureTest& fixture) { fixture.refuse(403, "FORBIDDEN"); },
                    5, std::nullopt, true, signInAgain, "Classification needs attention", 0}),
    [](const ::testing::TestParamInfo<FailureCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ClassificationTest, ConsecutiveOutagesWaitLongerAndAnAnswerResetsTheCount) {
  refuseClassify(503, "UNAVAILABLE");
  const Observation seen = capture(0);
  classify();
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(60));
  classify();
  EXPECT_EQ(classifier().availabilityFailures(), 2);
  EXPECT_EQ(stored(seen.id).nextAttempt, now() + 120);
  EXPECT_EQ(classifier().blockedUntil(), now() + 120);

  routeClassify(alphaProjects());
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(120));
  classify();
  EXPECT_TRUE(stored(seen.id).classification);
  EXPECT_EQ(classifier().availabilityFailures(), 0);
  EXPECT_EQ(classifier().blockedUntil(), std::nullopt);
  EXPECT_EQ(controller->error(), std::nullopt);
  EXPECT_EQ(ActivityControllerAccess::synchronizationError(*controller), std::nullopt);
  EXPECT_EQ(controller->classificationStatus(), "Activity saved");
}

TEST_F(ClassificationTest, ALostMembershipRecordsNothingAndChecksTheMembershipOnce) {
  refuseClassify(403, "CLIENT_READ_ONLY");
  const Observation seen = capture(0);
  const std::size_t before = workspaceReads();
  classify();
  settle([&] { return workspaceReads() == before + 1; });
  const Observation kept = stored(seen.id);
  EXPECT_EQ(kept.attempts, 0);
  EXPECT_EQ(kept.failure, std::nullopt);
  EXPECT_EQ(controller->error(), std::nullopt);
  EXPECT_FALSE(ActivityControllerAccess::authenticationFailed(*controller));
  EXPECT_EQ(classifier().blockedUntil(), std::nullopt);
}

TEST_F(ClassificationTest, AnAnswerForAWorkspaceLeftMeanwhileIsDropped) {
  transport->hold("POST", classifyPath());
  capture(0);
  const std::shared_ptr<ActivityStore> previous = controller->store();
  ActivityControllerAccess::classifyPending(*controller);
  settle([this] { return transport->pending().size() == 1; });
  const std::size_t ticket = transport->pending().front().ticket;
  run([this] { return controller->goToWorkspace("ws-b"); });
  // Whether the request was called off or still gets its answer, nothing of it is kept.
  transport->answer(ticket, FakeTransport::response(200, classifyAnswer(alphaProjects()).dump()));
  settle([this] { return idle(); });
  ASSERT_EQ(controller->workspaceID(), "ws-b");
  for (const Observation& observation : previous->observations()) {
    EXPECT_EQ(observation.classification, std::nullopt);
    EXPECT_EQ(observation.attempts, 0);
  }
  EXPECT_TRUE(classifier().cache().empty());
}

TEST_F(ClassificationTest, AFailedReadSaysSoAndTheStatusStillEnds) {
  capture(0);
  store->failReads = true;
  classify();
  EXPECT_EQ(controller->error(), "Couldn\u2019t update your saved activity. Check available storage.");
  EXPECT_EQ(controller->classificationStatus(), "Activity saved");
  EXPECT_EQ(classifyRequests(), 0U);
}

// Whether a pass would find anything: a new list's look reads only the pieces it does not share with
// the last list looked at, and answers as a look at every record would.
TEST_F(ClassificationTest, WouldFindNothingAnswersAsALookAtEveryRecordAcrossSharedLists) {
  capture(0, "Unchanged window");
  classify();
  ASSERT_EQ(controller->classificationStatus(), "Activity saved");
  ASSERT_FALSE(classifier().running());
  std::vector<Observation> week;
  for (int n = 0; n < 1000; ++n) {
    week.push_back(classifiedObservation(n, Date::fromUnix(1.7e9 + n * 15.0),
                                         Date::fromUnix(1.7e9 + n * 15.0 + 15), "Editor"));
    week.back().text = "screen text";
  }
  const auto byStart = [](const Observation& a, const Observation& b) { return a.start < b.start; };
  const ObservationList classified(week);
  Observation waiting = week[500];
  waiting.classification.reset();
  waiting.disposition = TrackingDisposition::review;
  ASSERT_TRUE(waiting.awaitsClassification());
  const ObservationList awaiting =
      *classified.merged({&classified[500]}, {std::make_shared<const Observation>(waiting)}, byStart);
  const ObservationList answered =
      *awaiting.merged({&awaiting[500]}, {std::make_shared<const Observation>(week[500])}, byStart);
  const struct {
    const char* what;
    const ObservationList& list;
    bool nothing;
  } steps[] = {
      {"every record classified", classified, true}, {"a piece with a record awaiting", awaiting, false},
      {"the same list again", awaiting, false},      {"that record answered", answered, true},
      {"the first list again", classified, true},    {"the awaiting list again", awaiting, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(classifier().wouldFindNothing(step.list), step.nothing);
  }
}

// While blocked, an unchanged window's closing does not take the answer the classifier holds either:
// an accepted answer would lift the block.
TEST_F(ClassificationTest, NothingStartsWhileBlockedLatchedOrConnecting) {
  const Observation answered = capture(0, "Unchanged window");
  classify();
  refuseClassify(503, "UNAVAILABLE", {{"Retry-After", "90"}});
  capture(0);
  classify();
  const Date blocked = now() + 90;
  ASSERT_EQ(classifier().blockedUntil(), blocked);
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(89));
  EXPECT_FALSE(classifier()
                   .answeredFromCache(Observation::make(
                       now() - 10, now(), answered.application, answered.bundleIdentifier,
                       answered.windowTitle, answered.text, std::nullopt, TrackingDisposition::review))
                   .has_value());
  EXPECT_EQ(classifier().blockedUntil(), blocked);
  ActivityControllerAccess::classifyPending(*controller);
  EXPECT_FALSE(classifier().running());
  // At the very moment the block ends, a pass starts.
  executor.setWallTime(executor.now(rt::Clock::wall) + std::chrono::seconds(1));
  ActivityControllerAccess::classifyPending(*controller);
  EXPECT_TRUE(classifier().running());
  settle([this] { return idle(); });
}

}  // namespace
}  // namespace tallyvane::testing
