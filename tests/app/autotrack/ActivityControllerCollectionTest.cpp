#include <QSignalSpy>
#include <chrono>

#include "ClassificationFixture.h"
#include "CollectionFixture.h"
#include "app/autotrack/IdentifierList.h"

namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

TEST(IdentifierListTest, SplitsAtEveryLineBreakTrimsAndLowerCases) {
  const std::string text =
      "Com.Example.A\r\ncom.example.b\rcom.example.c\vcom.example.d\fcom.example.e\u0085com.example.f"
      "\u2028com.example.g\u2029 \t\u00A0Com.Example.H\u3000 \n\n  \n";
  EXPECT_EQ(IdentifierList::parse(text),
            (std::set<std::string>{"com.example.a", "com.example.b", "com.example.c", "com.example.d",
                                   "com.example.e", "com.example.f", "com.example.g", "com.example.h"}));
  EXPECT_TRUE(IdentifierList::parse("").empty());
}

TEST_F(CollectionTest, TicksAtOnceThenEveryFifteenSecondsOnTheContinuousClockAcrossASuspend) {
  ActivityController& activity = makeCollecting();
  const rt::TimePoint begin = executor.now(rt::Clock::continuous);
  ASSERT_EQ(screen.captureTimes.size(), 1U);
  EXPECT_EQ(screen.captureTimes[0], begin);
  EXPECT_TRUE(activity.recording());
  EXPECT_EQ(activity.status(), "Collecting activity");
  const Observation first = *ActivityControllerAccess::pendingObservation(activity);
  EXPECT_EQ(first.disposition, TrackingDisposition::review);
  EXPECT_EQ(first.windowTitle, "notes.txt");
  EXPECT_EQ(first.start, first.end);

  // A second start changes nothing: no second loop, no new epoch.
  activity.start();
  executor.advance(15s);
  settleTick();
  ASSERT_EQ(screen.captureTimes.size(), 2U);
  // The first observation was closed at the second tick.
  ASSERT_TRUE(store->record(first.id));
  EXPECT_EQ(store->record(first.id)->end, first.start + 15);

  // The machine sleeps for 100 s: the loop's wait ran out meanwhile, so a tick comes at the wake,
  // and the observation left open over the sleep is cut at 20 s.
  const Observation beforeSleep = *ActivityControllerAccess::pendingObservation(activity);
  executor.advance(5s);
  executor.suspendFor(100s);
  settleTick();
  executor.advance(15s);
  settleTick();
  ASSERT_EQ(screen.captureTimes.size(), 4U);
  EXPECT_EQ(screen.captureTimes[2], begin + 120s);
  EXPECT_EQ(screen.captureTimes[3], begin + 135s);
  EXPECT_EQ(store->record(beforeSleep.id)->end, beforeSleep.start + 20);
}

TEST_F(CollectionTest, PrivateIdleAndCapturedByTheFrontApplicationAndInput) {
  preferences.setString("excludedApplications", "  Org.Example.Secret \r\ncom.other");
  preferences.setString("idleExemptApplications", "org.videolan.VLC");
  ActivityController& activity = makeCollecting();
  struct Row {
    std::string front;
    bool secureInput;
    std::optional<double> idle;
    TrackingDisposition expected;
    std::string status;
  };
  const std::vector<Row> rows = {
      {"org.example.secret", false, 5, TrackingDisposition::privateActivity, "Private activity"},
      {"app.tallyvane.activity", false, 5, TrackingDisposition::privateActivity, "Private activity"},
      {"com.bitwarden.desktop", false, 5, TrackingDisposition::privateActivity, "Private activity"},
      {"org.gnome.texteditor", true, 5, TrackingDisposition::privateActivity, "Private activity"},
      {"org.gnome.texteditor", false, 120, TrackingDisposition::idle, "Idle"},
      {"org.gnome.texteditor", false, std::nullopt, TrackingDisposition::idle, "Idle"},
      {"org.gnome.texteditor", false, 119.9, TrackingDisposition::review, "Collecting activity"},
      {"org.videolan.vlc", false, 600, TrackingDisposition::review, "Collecting activity"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.front + " " + std::to_string(row.idle.value_or(-1)));
    desktop.front = row.front;
    desktop.secureInput = row.secureInput;
    desktop.idleSeconds = row.idle;
    const std::size_t captures = screen.captureTimes.size();
    tickNow();
    ASSERT_TRUE(ActivityControllerAccess::pendingObservation(activity));
    const Observation& pending = *ActivityControllerAccess::pendingObservation(activity);
    EXPECT_EQ(pending.disposition, row.expected);
    EXPECT_EQ(activity.status(), row.status);
    EXPECT_EQ(screen.captureTimes.size(), captures + (row.expected == TrackingDisposition::review ? 1 : 0));
    if (row.expected == TrackingDisposition::privateActivity) {
      EXPECT_EQ(pending.application, "Private activity");
    }
    if (row.expected == TrackingDisposition::idle) {
      EXPECT_EQ(pending.application, "Idle");
    }
  }

  // Idle again while already idle does not republish the status.
  desktop.idleSeconds = 300;
  tickNow();
  int statusChanges = 0;
  QObject::connect(&activity, &ActivityController::statusChanged, [&] { ++statusChanges; });
  tickNow();
  EXPECT_EQ(statusChanges, 0);
}

TEST_F(CollectionTest, EachCaptureFailureGivesItsStatusTextsAndObservation) {
  const std::string accessLost = "Allow screen access in Settings to continue collecting activity.";
  const std::string storage = "Couldn\u2019t save activity on this computer. Check available storage.";
  const std::string unreadable = "Couldn\u2019t read this screen. Tallyvane will try again automatically.";
  using Case = CaptureFailure::Case;
  struct Row {
    std::string name;
    std::exception_ptr failure;
    bool insertFails;
    std::string status;
    // What the published error shows after the tick (only the capture's own error is replaced).
    std::optional<std::string> error;
    std::optional<std::string> failureText;
    bool permission;
  };
  const auto failure = [](Case which) { return std::make_exception_ptr(CaptureFailure(which)); };
  const std::vector<Row> rows = {
      {"changed application", failure(Case::changedApplication), false, "Collecting activity",
       "Another area's text", "The foreground application changed during capture.", true},
      {"no window", failure(Case::noWindow), false, "Collecting activity", "Another area's text",
       "No visible foreground window is available.", true},
      {"timed out", failure(Case::accessCheckTimedOut), false, "Collecting activity", "Another area's text",
       std::string(CaptureFailure::userText(Case::accessCheckTimedOut)), true},
      {"permission", failure(Case::permission), false, "Screen access needed", accessLost,
       std::string(CaptureFailure::userText(Case::permission)), false},
      {"file", std::make_exception_ptr(FileError(FileError::Code::fileWriteNoPermission)), false,
       "Activity temporarily unavailable", storage,
       std::string(FileError::sentence(FileError::Code::fileWriteNoPermission)), true},
      {"other", std::make_exception_ptr(std::runtime_error("the recognizer broke")), false,
       "Activity temporarily unavailable", unreadable, "the recognizer broke", true},
      {"insert", nullptr, true, "Activity temporarily unavailable", storage,
       std::string(FileError::sentence(FileError::Code::fileWriteOutOfSpace)), true},
      {"sensitive", failure(Case::sensitive), false, "Private activity", "Another area's text", std::nullopt,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    ActivityController& activity = makeCollecting();
    // A capture error of an earlier tick, under an error another area published since.
    ActivityControllerAccess::setCaptureError(activity, "earlier capture error", "Another area's text");
    screen.failure = row.failure;
    store->failInsert = row.insertFails;
    tickNow();
    EXPECT_TRUE(activity.recording());
    EXPECT_EQ(activity.status(), row.status);
    EXPECT_EQ(activity.error(), row.error);
    if (row.error != "Another area's text") {
      EXPECT_EQ(ActivityControllerAccess::captureError(activity), row.error);
    }
    EXPECT_EQ(activity.screenPermission(), row.permission);
    EXPECT_EQ(activity.captureAccessValidated(), row.permission);
    ASSERT_TRUE(ActivityControllerAccess::pendingObservation(activity));
    const Observation& pending = *ActivityControllerAccess::pendingObservation(activity);
    EXPECT_EQ(pending.failure, row.failureText);
    if (row.name == "sensitive") {
      EXPECT_EQ(pending.disposition, TrackingDisposition::privateActivity);
      EXPECT_EQ(ActivityControllerAccess::captureError(activity), std::nullopt);
    } else {
      EXPECT_EQ(pending.disposition, TrackingDisposition::unavailable);
      EXPECT_EQ(pending.application, "Capture unavailable");
    }
    screen.failure = nullptr;
    store->failInsert = false;
  }
}

TEST_F(CollectionTest, ASavedClosingThatFailsShowsTheStorageTextAndTheLoopGoesOn) {
  ActivityController& activity = makeCollecting();
  store->failSave = true;
  executor.advance(15s);
  settleTick();
  EXPECT_EQ(activity.error(), "Couldn\u2019t save activity on this computer. Check available storage.");
  EXPECT_EQ(ActivityControllerAccess::captureError(activity), std::nullopt);
  EXPECT_EQ(activity.status(), "Collecting activity");
  EXPECT_EQ(screen.captureTimes.size(), 2U);
}

// A window left as it is: once the service answered for it, each closing takes the classifier's
// answer into its own write, and the records end as classifying them one by one afterwards would
// leave them.
TEST_F(CollectionTest, AnUnchangedWindowsClosingCarriesTheCachedAnswerInItsOneWrite) {
  routeService();
  transport->route("POST", "/api/internal/workspaces/ws-a/activity/classify",
                   FakeTransport::response(200, classifyAnswer(Json::array()).dump()));
  ActivityController& activity = makeCollecting();
  std::vector<Observation> opened;
  std::vector<qsizetype> statusNotices;
  for (int tick = 0; tick < 4; ++tick) {
    opened.push_back(*ActivityControllerAccess::pendingObservation(activity));
    QSignalSpy notices(&activity, &ActivityController::classificationStatusChanged);
    executor.advance(15s);
    settleTick();
    settleTasks();
    statusNotices.push_back(notices.count());
  }
  // The first closing was answered by the service and written again with that answer; the later
  // ones were not written again.
  EXPECT_EQ(store->processingUpdates, 1);
  // A classification pass ran for the first closing only: after the later ones nothing awaited.
  EXPECT_GT(statusNotices[0], 0);
  EXPECT_EQ(statusNotices[1] + statusNotices[2] + statusNotices[3], 0);
  // The whole records: the store keeps only the deciding part of a classification in memory.
  const auto whole = [this](const Uuid& id) { return store->ActivityStore::withScreenText({id}).at(0); };
  const Observation first = whole(opened[0].id);
  ASSERT_TRUE(first.classification);
  EXPECT_EQ(first.classification->reusedFromObservationID, std::nullopt);
  for (std::size_t i = 0; i < opened.size(); ++i) {
    SCOPED_TRACE(i);
    const Observation stored = whole(opened[i].id);
    EXPECT_EQ(stored.start, opened[i].start);
    EXPECT_EQ(stored.end, opened[i].start + 15);
    EXPECT_EQ(stored.attempts, 1);
    EXPECT_EQ(stored.failure, std::nullopt);
    EXPECT_EQ(stored.nextAttempt, std::nullopt);
    EXPECT_EQ(stored.disposition, first.disposition);
    ASSERT_TRUE(stored.classification);
    if (i > 0) {
      Classification expected = *first.classification;
      expected.reusedFromObservationID = first.id;
      expected.inputTokens = 0;
      EXPECT_EQ(*stored.classification, expected);
    }
  }
  EXPECT_EQ(requestsTo("POST", "/api/internal/workspaces/ws-a/activity/classify").size(), 1U);
  EXPECT_EQ(activity.classificationStatus(), "Activity saved");
}

// An explicit answer is never carried by a closing: each closed record waits for a pass, which makes
// it private time as it made the first.
TEST_F(CollectionTest, AnUnchangedWindowsClosingNeverCarriesAnExplicitAnswer) {
  routeService();
  transport->route("POST", "/api/internal/workspaces/ws-a/activity/classify",
                   FakeTransport::response(200, classifyAnswer(Json::array(), "adult").dump()));
  ActivityController& activity = makeCollecting();
  std::vector<Uuid> closed;
  for (int tick = 0; tick < 3; ++tick) {
    closed.push_back(ActivityControllerAccess::pendingObservation(activity)->id);
    executor.advance(15s);
    settleTick();
    settleTasks();
  }
  for (const Uuid& id : closed) {
    const Observation stored = store->ActivityStore::withScreenText({id}).at(0);
    EXPECT_EQ(stored.disposition, TrackingDisposition::privateActivity);
    EXPECT_EQ(stored.classification, std::nullopt);
    EXPECT_EQ(stored.text, "");
  }
  EXPECT_EQ(requestsTo("POST", "/api/internal/workspaces/ws-a/activity/classify").size(), 1U);
}

TEST_F(CollectionTest, TicksDuringACaptureLeaveOneFollowUpUnlessCollectingStoppedOrPaused) {
  ActivityController& activity = makeCollecting();
  screen.holdCaptures = true;
  const auto requestTicks = [this](int count) {
    for (int i = 0; i < count; ++i)
      controller->tasks().spawn([this]() -> rt::Task<> { co_await controller->tick(); });
    settle([this] { return screen.pool.queued() == 1 && executor.postedCount() == 0; });
  };

  requestTicks(3);
  EXPECT_EQ(screen.captureTimes.size(), 2U);
  screen.holdCaptures = false;
  screen.pool.runAll();
  settleTick();
  EXPECT_EQ(screen.captureTimes.size(), 3U);

  // A pause while the capture runs: its result is dropped and no follow-up runs.
  screen.holdCaptures = true;
  requestTicks(2);
  const auto inserts = [this] {
    const std::vector<std::string> log = store->log();
    return std::count(log.begin(), log.end(), "insert Text Editor");
  };
  const auto insertedBefore = inserts();
  events.setLocked(true);
  executor.runUntilIdle();
  EXPECT_EQ(activity.status(), "Screen locked or asleep");
  screen.pool.runAll();
  settleTick();
  EXPECT_EQ(screen.captureTimes.size(), 4U);
  EXPECT_EQ(ActivityControllerAccess::pendingObservation(activity), std::nullopt);
  EXPECT_EQ(inserts(), insertedBefore);
}

TEST_F(CollectionTest, ALockDuringAnyWaitOfATickDropsWhatTheTickWouldApplyAfterIt) {
  enum class Wait { closingSaved, captureFailing, captureInserted };
  struct Row {
    const char* name;
    Wait wait;
    std::size_t newCaptures;
    std::size_t newInserts;
  };
  const std::vector<Row> rows = {
      {"the save of the closed observation", Wait::closingSaved, 0, 0},
      {"a capture that then fails", Wait::captureFailing, 1, 0},
      {"the insert of the capture", Wait::captureInserted, 1, 1},
  };
  const auto inserts = [this] {
    const std::vector<std::string> log = store->log();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), "insert Text Editor"));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    events.setLocked(false);
    ActivityController& activity = makeCollecting();
    executor.advance(5s);  // the open observation has a length now, so the tick saves it
    const std::size_t capturesBefore = screen.captureTimes.size();
    const std::size_t insertsBefore = inserts();
    switch (row.wait) {
      case Wait::closingSaved:
        store->holdSaves();
        break;
      case Wait::captureFailing:
        screen.holdCaptures = true;
        screen.failure = std::make_exception_ptr(std::runtime_error("the recognizer broke"));
        break;
      case Wait::captureInserted:
        store->holdInserts();
        break;
    }
    controller->tasks().spawn([this]() -> rt::Task<> { co_await controller->tick(); });
    settle([&] {
      const std::vector<std::string> log = store->log();
      switch (row.wait) {
        case Wait::closingSaved:
          return !log.empty() && log.back() == "save Text Editor";
        case Wait::captureFailing:
          return screen.pool.queued() == 1;
        case Wait::captureInserted:
          return inserts() == insertsBefore + 1;
      }
      return false;
    });

    events.setLocked(true);
    executor.runUntilIdle();
    store->release();
    screen.pool.runAll();
    settleTick();

    EXPECT_EQ(screen.captureTimes.size(), capturesBefore + row.newCaptures);
    EXPECT_EQ(inserts(), insertsBefore + row.newInserts);
    EXPECT_EQ(activity.status(), "Screen locked or asleep");
    EXPECT_EQ(ActivityControllerAccess::pendingObservation(activity), std::nullopt);
    EXPECT_EQ(ActivityControllerAccess::captureError(activity), std::nullopt);
    screen.holdCaptures = false;
    screen.failure = nullptr;
  }
}

TEST_F(CollectionTest, LosingScreenAccessStopsTheLoopAtTheNextTick) {
  ActivityController& activity = makeCollecting();
  desktop.preflight = false;
  // The tick itself, before the worker loop's next permission pass (which would stop collecting
  // without a message) finds the access gone.
  tickNow();
  const std::string text = "Allow screen access in Settings to continue collecting activity.";
  EXPECT_FALSE(activity.recording());
  EXPECT_EQ(activity.status(), "Screen access needed");
  EXPECT_EQ(activity.error(), text);
  EXPECT_EQ(ActivityControllerAccess::captureError(activity), text);
  EXPECT_FALSE(activity.screenPermission());
  EXPECT_FALSE(activity.captureAccessValidated());
  settle([&] { return ActivityControllerAccess::loop(activity).done(); });
  executor.advance(60s);
  EXPECT_EQ(screen.captureTimes.size(), 1U);
}

TEST_F(CollectionTest, StoppingSavesTheOpenObservationWhateverItsLengthAndClosesTheEpisode) {
  ActivityController& activity = makeCollecting();
  const Observation open = *ActivityControllerAccess::pendingObservation(activity);
  const rt::TaskHandle loop = ActivityControllerAccess::loop(activity);
  activity.stopCollection();
  EXPECT_FALSE(activity.recording());
  EXPECT_EQ(activity.status(), "Waiting for setup");
  EXPECT_EQ(ActivityControllerAccess::pendingObservation(activity), std::nullopt);
  settle([this] { return store->log().back() == "save Text Editor"; });
  EXPECT_EQ(store->record(open.id)->end, open.start);
  settle([&] { return loop.done(); });
  EXPECT_EQ(screen.captureTimes.size(), 1U);
}

}  // namespace
}  // namespace tallyvane::testing
