#include <algorithm>
#include <chrono>

#include "CollectionFixture.h"
#include "app/runtime/Sleep.h"
#include "foundation/Cancelled.h"

namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

using LifecycleTest = CollectionTest;

TEST_F(LifecycleTest, OverlappingPausesAreLiftedOneByOne) {
  ActivityController& activity = makeCollecting();
  const Observation open = *ActivityControllerAccess::pendingObservation(activity);
  executor.advance(4s);

  events.sleep();
  EXPECT_FALSE(events.sleepReleased());
  executor.runUntilIdle();
  EXPECT_EQ(activity.status(), "Screen locked or asleep");
  EXPECT_EQ(ActivityControllerAccess::pendingObservation(activity), std::nullopt);
  // The sleep may go on once the closed observation is saved.
  settle([this] { return events.sleepReleased(); });
  EXPECT_EQ(store->record(open.id)->end, open.start + 4);

  // A lock from the session and from the screensaver are two reasons.
  events.setLocked(true);
  events.setScreensaverRunning(true);
  executor.runUntilIdle();
  EXPECT_EQ(ActivityControllerAccess::suspensionReasons(activity),
            (std::set<std::string>{"lock", "screensaver", "sleep"}));

  events.wake();
  events.setLocked(false);
  settleTick();
  EXPECT_EQ(ActivityControllerAccess::suspensionReasons(activity), (std::set<std::string>{"screensaver"}));
  executor.advance(30s);
  settleTick();
  EXPECT_EQ(screen.captureTimes.size(), 1U);
  EXPECT_TRUE(activity.recording());

  // The last reason lifted: the tick after it records again, without waiting for the loop.
  events.setScreensaverRunning(false);
  settleTick();
  EXPECT_EQ(screen.captureTimes.size(), 2U);
  EXPECT_EQ(activity.status(), "Collecting activity");

  // A wake without a sleep lifts nothing and still runs a tick.
  events.wake();
  settleTick();
  EXPECT_EQ(screen.captureTimes.size(), 3U);
}

TEST_F(LifecycleTest, APauseWhileNotRecordingKeepsTheStatus) {
  ActivityController& activity = makeCollecting();
  activity.stopCollection();
  events.setScreensAsleep(true);
  executor.runUntilIdle();
  EXPECT_EQ(activity.status(), "Waiting for setup");
  EXPECT_EQ(ActivityControllerAccess::suspensionReasons(activity), (std::set<std::string>{"display"}));
}

TEST_F(LifecycleTest, AnotherApplicationInFrontClosesTheObservationAndTicksAtOnce) {
  ActivityController& activity = makeCollecting();
  const Observation open = *ActivityControllerAccess::pendingObservation(activity);
  executor.advance(3s);
  desktop.front = "org.gnome.calculator";
  events.activate(QStringLiteral("org.gnome.calculator"));
  settle([&] { return screen.captureTimes.size() == 2; });
  settleTick();
  EXPECT_EQ(store->record(open.id)->end, open.start + 3);
  EXPECT_EQ(ActivityControllerAccess::pendingObservation(activity)->bundleIdentifier, "org.gnome.calculator");
}

TEST_F(LifecycleTest, ShutdownStopsInOrderAwaitsTheSummaryWorkerAndSavesTheCappedObservation) {
  ActivityController& activity = makeCollecting();
  std::vector<std::string> log;
  QObject::connect(&activity, &ActivityController::recordingChanged, [&] {
    if (!activity.recording())
      log.push_back("recording off");
  });

  const auto saves = [this] {
    const std::vector<std::string> stored = store->log();
    return std::count(stored.begin(), stored.end(), "save Text Editor");
  };
  const auto savesBefore = saves();
  auto savesWhenTheSummaryEnded = savesBefore - 1;

  // A summary worker that, once stopped, still takes 5 s to finish what it was writing.
  rt::TaskScope writers(executor);
  const rt::TaskHandle writer =
      writers.spawn([]() -> rt::Task<> { co_await rt::sleep(rt::Clock::monotonic, 1h); });
  rt::TaskHandle finishing;
  const rt::TaskHandle worker = ActivityControllerAccess::startSummaryWorker(activity, [&]() -> rt::Task<> {
    try {
      co_await rt::sleep(rt::Clock::monotonic, 1h);
    } catch (const Cancelled&) {
      log.push_back("summary stopped");
    }
    finishing = writers.spawn([]() -> rt::Task<> { co_await rt::sleep(rt::Clock::monotonic, 5s); });
    std::exception_ptr ignored = co_await finishing.finished();
    (void)ignored;
    savesWhenTheSummaryEnded = saves();
    log.push_back("summary ended");
  });
  executor.runUntilIdle();

  // An observation open for 45 s.
  const Date start = rt::wallDate(executor) - 45;
  Observation open = Observation::make(start, start, "Text Editor", "org.gnome.texteditor", "notes.txt",
                                       "hello", std::nullopt, TrackingDisposition::review);
  ActivityControllerAccess::setPending(activity, open);

  bool ended = false;
  writers.spawn([&]() -> rt::Task<> {
    co_await activity.shutdown();
    log.push_back("shutdown returned");
    ended = true;
  });
  executor.runUntilIdle();
  EXPECT_FALSE(ended);
  EXPECT_EQ(log, (std::vector<std::string>{"recording off", "summary stopped"}));
  EXPECT_TRUE(ActivityControllerAccess::loop(activity).done());

  executor.advance(5s);
  settle([&] { return ended; });
  EXPECT_EQ(log, (std::vector<std::string>{"recording off", "summary stopped", "summary ended",
                                           "shutdown returned"}));
  EXPECT_EQ(store->log().back(), "save Text Editor");
  EXPECT_EQ(savesWhenTheSummaryEnded, savesBefore) << "the last observation is saved after the summary";
  EXPECT_EQ(saves(), savesBefore + 1);
  EXPECT_EQ(store->record(open.id)->end, start + 20);
  EXPECT_FALSE(store->episodes().empty());
  EXPECT_FALSE(activity.recording());
  EXPECT_EQ(ActivityControllerAccess::pendingObservation(activity), std::nullopt);

  // Nothing starts collecting again.
  activity.start();
  EXPECT_FALSE(activity.recording());
  writer.cancel();
}

}  // namespace
}  // namespace tallyvane::testing
