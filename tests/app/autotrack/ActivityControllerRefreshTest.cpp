#include <algorithm>
#include <atomic>
#include <fstream>

#include "WorkerLoopFixture.h"
#include "foundation/FileError.h"
#include "store/ObservationList.h"

namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

using WorkerLoopTest = WorkerLoopFixture;

constexpr double day = 86'400;

Observation seen(Date end, const std::string& title = "Notes") {
  return Observation::make(end - 15, end, "Editor", "org.example.editor", title, "text", std::nullopt,
                           TrackingDisposition::review);
}

std::vector<std::string> titles(const ObservationList& list) {
  std::vector<std::string> result;
  for (const Observation& observation : list)
    result.push_back(observation.windowTitle);
  std::sort(result.begin(), result.end());
  return result;
}

TEST_F(WorkerLoopTest, MaintenanceRunsOnlyWhenMoreThanItsIntervalHasPassed) {
  makeWorker();
  connectAda();  // the connection's refresh prunes once
  const std::shared_ptr<ActivityStore> store = controller->store();
  store->save(seen(wallDate() - 8 * day, "old"));
  store->save(seen(wallDate() - 6 * day, "recent"));

  wallForward(300s);
  refreshNow();
  EXPECT_EQ(titles(store->observations()), (std::vector<std::string>{"old", "recent"}));
  EXPECT_EQ(titles(controller->observations()), (std::vector<std::string>{"old", "recent"}));

  // Seven days before now is the cutoff.
  wallForward(1s);
  refreshNow();
  EXPECT_EQ(titles(store->observations()), std::vector<std::string>{"recent"});
  EXPECT_EQ(titles(controller->observations()), std::vector<std::string>{"recent"});
}

TEST_F(WorkerLoopTest, OnlyListsThatChangedArePublishedAndCounted) {
  makeWorker();
  connectAda();
  int observationSignals = 0;
  int episodeSignals = 0;
  QObject::connect(controller.get(), &ActivityController::observationsChanged, [&] { ++observationSignals; });
  QObject::connect(controller.get(), &ActivityController::episodesChanged, [&] { ++episodeSignals; });

  const std::int64_t revision = controller->dataRevision();
  refreshNow();
  EXPECT_EQ(controller->dataRevision(), revision);
  EXPECT_EQ(observationSignals + episodeSignals, 0);

  controller->store()->save(seen(wallDate() - 30, "one"));
  const auto episodesBefore = controller->episodes();
  refreshNow();
  // A new observation opens an episode: both lists change, each counted once.
  EXPECT_NE(controller->episodes(), episodesBefore);
  EXPECT_EQ(controller->dataRevision(), revision + 2);
  EXPECT_EQ(observationSignals, 1);
  EXPECT_EQ(episodeSignals, 1);
  EXPECT_EQ(titles(controller->observations()), std::vector<std::string>{"one"});
  // What is published is the store's view after the reconciliation of that same turn.
  EXPECT_EQ(controller->episodes(), controller->store()->episodes());

  // A locked session closes the collecting episode in the same refresh.
  const auto collecting = [](const ActivityEpisode& episode) {
    return episode.state == ActivityEpisodeState::collecting;
  };
  EXPECT_TRUE(std::any_of(controller->episodes().begin(), controller->episodes().end(), collecting));
  desktop.session = false;
  refreshNow();
  EXPECT_TRUE(std::none_of(controller->episodes().begin(), controller->episodes().end(), collecting));
}

TEST_F(WorkerLoopTest, PublishedListsAreTheStoresOwnRecordsNotCopies) {
  makeWorker();
  connectAda();
  const std::shared_ptr<ActivityStore> store = controller->store();
  store->save(seen(wallDate() - 90, "first"));
  refreshNow();
  const ActivityController::Observations shown = controller->observations();
  ASSERT_EQ(shown.size(), 1U);
  ASSERT_EQ(controller->episodes().size(), 1U);
  EXPECT_EQ(&shown.front(), &store->observations().front());
  EXPECT_EQ(&controller->episodes().front(), &store->episodes().front());

  store->save(seen(wallDate() - 30, "second"));
  refreshNow();
  // The record that did not change is the same object in the new list, and the list a view
  // kept from before is as it was.
  ASSERT_EQ(controller->observations().size(), 2U);
  EXPECT_EQ(&controller->observations().back(), &shown.front());
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown.front().windowTitle, "first");
}

TEST_F(WorkerLoopTest, AnUnreadableFolderOfAnotherAccountStallsNothingOfTheOpenOne) {
  makeWorker();
  connectAda();
  // Another account's folder whose deletion records cannot be read: its pruning fails every time.
  const std::filesystem::path other =
      folder.path() / "Tallyvane Activity" / "accounts" / std::string(64, 'b');
  { ActivityStore made(other); }
  std::ofstream(other / "deleted-episodes.json") << "{";

  const std::shared_ptr<ActivityStore> store = controller->store();
  store->save(seen(wallDate() - 8 * day, "old"));
  store->save(seen(wallDate() - 60, "recent"));
  wallForward(301s);
  refreshNow();
  EXPECT_EQ(controller->error(), std::string(ActivityController::savedActivityUnreadable));
  // The open account's own retention ran, and its data was refreshed all the same.
  EXPECT_EQ(titles(store->observations()), std::vector<std::string>{"recent"});
  EXPECT_EQ(titles(controller->observations()), std::vector<std::string>{"recent"});
  EXPECT_EQ(controller->episodes(), store->episodes());

  // The failed run waits its interval like a good one; the refreshes in between go on.
  store->save(seen(wallDate() - 8 * day, "old again"));
  store->save(seen(wallDate(), "newer"));
  wallForward(300s);
  refreshNow();
  EXPECT_EQ(titles(controller->observations()), (std::vector<std::string>{"newer", "old again", "recent"}));
  wallForward(1s);
  refreshNow();
  EXPECT_EQ(titles(controller->observations()), (std::vector<std::string>{"newer", "recent"}));
}

TEST_F(WorkerLoopTest, TheWorkerLoopPassesEveryTwoSecondsUntilSetupThenEveryFifteen) {
  makeWorker();
  settleTasks();
  int passes = desktop.preflights;
  executor.advance(1900ms);
  EXPECT_EQ(desktop.preflights, passes);
  executor.advance(100ms);
  settleTasks();
  EXPECT_EQ(desktop.preflights, passes + 1);

  // A locked session keeps the collection loop's ticks (which ask the preflight too) out of the count.
  desktop.session = false;
  connectAda();
  ASSERT_TRUE(controller->setupComplete());
  executor.advance(2s);  // the pass that was due, still on the short period
  settleTasks();
  passes = desktop.preflights;
  executor.advance(14s);
  EXPECT_EQ(desktop.preflights, passes);
  executor.advance(1s);
  settleTasks();
  EXPECT_EQ(desktop.preflights, passes + 1);
}

TEST_F(WorkerLoopTest, WithoutScreenAccessTheWorkerLoopPassesEveryFifteenSecondsBeforeSetup) {
  // A session whose screen cannot be read (Wayland): setup cannot complete, signed in or not.
  desktop.preflight = false;
  makeWorker();
  const auto expectFifteenSeconds = [this](const char* state) {
    executor.advance(15s);  // the pass that was due
    settleTasks();
    const int passes = desktop.preflights;
    executor.advance(14s);
    settleTasks();
    EXPECT_EQ(desktop.preflights, passes) << state;
    executor.advance(1s);
    settleTasks();
    EXPECT_EQ(desktop.preflights, passes + 1) << state;
  };
  expectFifteenSeconds("signed out");
  connectAda();
  ASSERT_TRUE(controller->connected());
  ASSERT_FALSE(controller->setupComplete());
  expectFifteenSeconds("signed in");
}

TEST_F(WorkerLoopTest, RetryingMakesFailedClassificationsDueAndShowsThem) {
  makeWorker();
  connectAda();
  Observation failed = seen(wallDate() - 60);
  failed.failure = "The service was unavailable.";
  failed.attempts = 3;
  failed.nextAttempt = wallDate() + 3600;
  controller->store()->save(failed);

  // The classifier that the retry starts waits for its answer, so what is shown is the reset.
  transport->hold("POST", "/api/internal/workspaces/ws-a/activity/classify");
  ActivityControllerAccess::retryClassifications(*controller);
  settle([this] {
    return controller->observations().size() == 1 && controller->observations().front().attempts == 0;
  });
  ASSERT_EQ(controller->observations().size(), 1u);
  const Observation& shown = controller->observations().front();
  EXPECT_EQ(shown.failure, std::nullopt);
  EXPECT_EQ(shown.attempts, 0);
  EXPECT_EQ(shown.nextAttempt, std::nullopt);
}

// A store that, once stuck, cannot reset classification work.
class StuckStore : public ActivityStore {
 public:
  StuckStore(const std::filesystem::path& root, std::shared_ptr<std::atomic<bool>> stuck)
      : ActivityStore(root), stuck_(std::move(stuck)) {}
  void retryFailedClassifications() override {
    failIfStuck();
    ActivityStore::retryFailedClassifications();
  }
  void reclassifyReview() override {
    failIfStuck();
    ActivityStore::reclassifyReview();
  }

 private:
  void failIfStuck() const {
    if (*stuck_)
      throw FileError(FileError::Code::fileWriteOutOfSpace, root());
  }
  std::shared_ptr<std::atomic<bool>> stuck_;
};

TEST_F(WorkerLoopTest, AStoreThatCannotResetClassificationsSaysWhichWorkFailed) {
  struct Case {
    void (*operation)(ActivityController&);
    const char* text;
  };
  for (const Case& check : {Case{&ActivityControllerAccess::retryClassifications,
                                 "Couldn\u2019t read your saved activity. Try again."},
                            Case{&ActivityControllerAccess::reclassifyReview,
                                 "Couldn\u2019t update your saved activity. Try again."}}) {
    SCOPED_TRACE(check.text);
    restart();
    ActivityControllerDependencies deps = workerDependencies();
    auto stuck = std::make_shared<std::atomic<bool>>(false);
    deps.makeStore = [stuck](const std::filesystem::path& root) {
      return std::make_shared<StuckStore>(root, stuck);
    };
    controller = std::make_unique<ActivityController>(std::move(deps));
    connectAda();
    ASSERT_EQ(controller->error(), std::nullopt);
    *stuck = true;
    check.operation(*controller);
    settleTasks();
    EXPECT_EQ(controller->error(), check.text);
  }
}

}  // namespace
}  // namespace tallyvane::testing
