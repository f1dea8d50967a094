// The asynchronous capture and access check on a hand-run executor and pool: the pool holds each
// screenshot, recognition and access probe until the test lets it run, so the races between the
// desktop, the caller's time-out and its cancellation are staged in a fixed order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CaptureFakes.h"
#include "app/capture/CaptureFailure.h"
#include "app/capture/ScreenCapture.h"
#include "app/runtime/BlockingPool.h"
#include "foundation/Cancelled.h"
#include "support/app/FakeSystemEvents.h"
#include "support/app/ManualPool.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using Case = CaptureFailure::Case;
using testing::holds;

// The failure case an ended task holds; fails the test when it holds none.
template <class Outcome>
std::optional<Case> failureOf(const Outcome& outcome) {
  try {
    if (outcome.error) {
      std::rethrow_exception(outcome.error);
    }
  } catch (const CaptureFailure& failure) {
    return failure.failureCase();
  } catch (...) {
  }
  return std::nullopt;
}

class ScreenCaptureTaskTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  FakeSecureInput secureInput;
  FakeRecognizer recognizer;
  FakeSystemEvents events;
  testing::ManualPool pool;
  testing::TaskRunner runner;
  bool given = true;
  ScreenCapture capture{
      platform, secureInput, recognizer, events, runner.executor, pool, [this] { return given; }};

  auto& startCapture(bool retainImage) {
    return runner.start([this, retainImage] { return capture.capture(retainImage); });
  }
  auto& startValidation() {
    return runner.start([this] { return capture.validateAccess(); });
  }
};

TEST_F(ScreenCaptureTaskTest, CapturesWithTheScreenshotAndTheTextOnThePool) {
  platform.title = "token password=abc123";
  auto& result = startCapture(true);
  runner.executor.runUntilIdle();
  EXPECT_EQ(platform.screenshots, 0);  // held on the pool
  ASSERT_TRUE(pool.runNext());
  runner.executor.runUntilIdle();
  EXPECT_EQ(platform.screenshots, 1);
  EXPECT_EQ(recognizer.calls, 0);
  ASSERT_TRUE(pool.runNext());
  runner.executor.runUntilIdle();
  ASSERT_TRUE(result.ended);
  ASSERT_TRUE(result.value) << failureOf(result).has_value();
  EXPECT_EQ(result.value->title, "token [redacted credential]");
  EXPECT_EQ(result.value->text, "first line\n[redacted credential] more");
  EXPECT_TRUE(result.value->jpeg);
}

TEST_F(ScreenCaptureTaskTest, ChangesWhileThePoolWorksRefuse) {
  struct Row {
    const char* name;
    int poolStepsFirst;  // 0: change during the screenshot, 1: during recognition
    std::function<void(FakePlatform&, FakeSecureInput&, FakeSystemEvents&)> change;
    Case expected;
  };
  const Row rows[] = {
      {"switch during the screenshot", 0,
       [](FakePlatform& p, FakeSecureInput&, FakeSystemEvents&) {
         p.front = FrontApplication{43, "", "Other"};
       },
       Case::changedApplication},
      {"switch during recognition", 1,
       [](FakePlatform& p, FakeSecureInput&, FakeSystemEvents&) {
         p.front = FrontApplication{43, "", "Other"};
       },
       Case::changedApplication},
      {"screen locked during recognition", 1,
       [](FakePlatform&, FakeSecureInput&, FakeSystemEvents& e) { e.setLocked(true); },
       Case::changedApplication},
      {"password field during recognition", 1,
       [](FakePlatform&, FakeSecureInput& s, FakeSystemEvents&) { s.on = true; }, Case::sensitive},
  };
  for (const Row& row : rows) {
    FakePlatform freshPlatform;
    FakeSecureInput freshInput;
    FakeRecognizer freshRecognizer;
    FakeSystemEvents freshEvents;
    testing::ManualPool freshPool;
    testing::TaskRunner freshRunner;
    ScreenCapture local(freshPlatform, freshInput, freshRecognizer, freshEvents, freshRunner.executor,
                        freshPool, accessGiven);
    auto& result = freshRunner.start([&local] { return local.capture(false); });
    freshRunner.executor.runUntilIdle();
    for (int step = 0; step < row.poolStepsFirst; ++step) {
      ASSERT_TRUE(freshPool.runNext()) << row.name;
      freshRunner.executor.runUntilIdle();
    }
    ASSERT_EQ(freshPool.queued(), 1u) << row.name;
    row.change(freshPlatform, freshInput, freshEvents);
    freshPool.runAll();
    freshRunner.executor.runUntilIdle();
    ASSERT_TRUE(result.ended) << row.name;
    EXPECT_EQ(failureOf(result), row.expected) << row.name;
    EXPECT_EQ(freshPool.queued(), 0u) << row.name;
    if (row.poolStepsFirst == 0) {
      EXPECT_EQ(freshRecognizer.calls, 0) << row.name << ": the screenshot was read";
    }
  }
}

TEST_F(ScreenCaptureTaskTest, LockedSessionRefusesBeforeAnyPoolWork) {
  events.setLocked(true);
  EXPECT_FALSE(capture.sessionIsAvailable());
  auto& result = startCapture(false);
  runner.executor.runUntilIdle();
  EXPECT_EQ(failureOf(result), Case::noWindow);
  EXPECT_EQ(pool.queued(), 0u);

  events.setLocked(false);
  platform.session = false;  // the display's screen saver runs
  EXPECT_FALSE(capture.sessionIsAvailable());
  platform.session = true;
  EXPECT_TRUE(capture.sessionIsAvailable());
}

TEST_F(ScreenCaptureTaskTest, CaptureCancelledOnThePoolDropsItsResult) {
  for (int stepsFirst = 0; stepsFirst < 2; ++stepsFirst) {
    auto& result = startCapture(true);
    runner.executor.runUntilIdle();
    for (int step = 0; step < stepsFirst; ++step) {
      ASSERT_TRUE(pool.runNext());
      runner.executor.runUntilIdle();
    }
    ASSERT_EQ(pool.queued(), 1u);
    result.handle.cancel();
    runner.executor.runUntilIdle();
    ASSERT_TRUE(result.ended) << stepsFirst;
    EXPECT_TRUE(holds<Cancelled>(result.error)) << stepsFirst;
    // The held step still runs to its end; what it gives goes nowhere.
    const int recognitions = recognizer.calls;
    pool.runAll();
    runner.executor.runUntilIdle();
    EXPECT_EQ(pool.queued(), 0u);
    EXPECT_EQ(recognizer.calls, recognitions + stepsFirst);
    EXPECT_FALSE(result.value);
  }
}

// How the shared check ends for the callers still waiting.
enum class CheckEnd { completes, fails, hangs };

TEST_F(ScreenCaptureTaskTest, AccessCheckIsSharedAndEachCallerWaitsAtMostEightSeconds) {
  struct Row {
    const char* name;
    int callers;
    CheckEnd end;
  };
  const Row rows[] = {
      {"two callers, check completes", 2, CheckEnd::completes},
      {"three callers, check completes", 3, CheckEnd::completes},
      {"two callers, check fails", 2, CheckEnd::fails},
      {"three callers, check fails", 3, CheckEnd::fails},
      {"two callers, check hangs", 2, CheckEnd::hangs},
      {"three callers, check hangs", 3, CheckEnd::hangs},
  };
  for (const Row& row : rows) {
    FakePlatform freshPlatform;
    FakeSystemEvents freshEvents;
    testing::ManualPool freshPool;
    testing::TaskRunner freshRunner;
    ScreenCapture local(freshPlatform, secureInput, recognizer, freshEvents, freshRunner.executor, freshPool,
                        accessGiven);
    if (row.end == CheckEnd::fails) {
      freshPlatform.duringProbe = [] { throw std::runtime_error("no display"); };
    }
    using Outcome = testing::TaskRunner::Outcome<bool>;
    std::vector<Outcome*> results;
    // Callers arrive 3 s apart while one check runs.
    for (int caller = 0; caller < row.callers; ++caller) {
      if (caller > 0) {
        freshRunner.executor.advance(3s);
      }
      results.push_back(&freshRunner.start([&local] { return local.validateAccess(); }));
      freshRunner.executor.runUntilIdle();
    }
    EXPECT_EQ(freshPool.queued(), 1u) << row.name << ": one check for all callers";

    if (row.end == CheckEnd::hangs) {
      // Each caller is released exactly 8 s after its own call, the others still waiting.
      const auto sinceLast = 8s - 3s * (row.callers - 1);
      for (int caller = 0; caller < row.callers; ++caller) {
        freshRunner.executor.advance((caller == 0 ? sinceLast : 3s) - 1ns);
        EXPECT_FALSE(results[static_cast<std::size_t>(caller)]->ended) << row.name << " caller " << caller;
        freshRunner.executor.advance(1ns);
        EXPECT_EQ(failureOf(*results[static_cast<std::size_t>(caller)]), Case::accessCheckTimedOut)
            << row.name << " caller " << caller;
        for (int later = caller + 1; later < row.callers; ++later) {
          EXPECT_FALSE(results[static_cast<std::size_t>(later)]->ended) << row.name << " caller " << later;
        }
      }
      // A result that finally arrives resumes nobody; the next caller starts a new check.
      freshPool.runAll();
      freshRunner.executor.runUntilIdle();
      auto& next = freshRunner.start([&local] { return local.validateAccess(); });
      freshRunner.executor.runUntilIdle();
      EXPECT_EQ(freshPool.queued(), 1u) << row.name;
      freshPool.runAll();
      freshRunner.executor.runUntilIdle();
      EXPECT_TRUE(next.value) << row.name;
      EXPECT_EQ(freshPlatform.probes, 2) << row.name;
    } else {
      freshPool.runAll();
      freshRunner.executor.runUntilIdle();
      for (Outcome* result : results) {
        ASSERT_TRUE(result->ended) << row.name;
        if (row.end == CheckEnd::completes) {
          EXPECT_TRUE(result->value) << row.name;
        } else {
          EXPECT_TRUE(holds<std::runtime_error>(result->error)) << row.name;
        }
      }
      EXPECT_EQ(freshRunner.executor.armedCount(), 0u) << row.name << ": time-outs left armed";
      EXPECT_EQ(freshPlatform.probes, 1) << row.name;
    }
  }
}

TEST_F(ScreenCaptureTaskTest, ACallersEightSecondsCountTheTimeTheMachineSlept) {
  auto& result = startValidation();
  runner.executor.runUntilIdle();
  ASSERT_EQ(pool.queued(), 1u);
  // A clock change neither ends nor lengthens the wait.
  runner.executor.setWallTime(runner.executor.now(rt::Clock::wall) + 1h);
  EXPECT_FALSE(result.ended);
  runner.executor.advance(5s);
  runner.executor.suspendFor(3s - 1ns);
  EXPECT_FALSE(result.ended);
  runner.executor.suspendFor(1ns);
  EXPECT_EQ(failureOf(result), Case::accessCheckTimedOut);
  pool.runAll();
  runner.executor.runUntilIdle();
}

TEST_F(ScreenCaptureTaskTest, CancelledCallerLeavesAloneAndTheCheckGoesOn) {
  for (const int callers : {2, 3}) {
    FakePlatform freshPlatform;
    testing::ManualPool freshPool;
    testing::TaskRunner freshRunner;
    ScreenCapture local(freshPlatform, secureInput, recognizer, events, freshRunner.executor, freshPool,
                        accessGiven);
    std::vector<testing::TaskRunner::Outcome<bool>*> results;
    for (int caller = 0; caller < callers; ++caller) {
      results.push_back(&freshRunner.start([&local] { return local.validateAccess(); }));
    }
    freshRunner.executor.runUntilIdle();
    freshRunner.executor.advance(2s);
    results.front()->handle.cancel();
    freshRunner.executor.runUntilIdle();
    EXPECT_TRUE(holds<Cancelled>(results.front()->error)) << callers;
    for (std::size_t caller = 1; caller < results.size(); ++caller) {
      EXPECT_FALSE(results[caller]->ended) << callers << " caller " << caller;
    }
    freshPool.runAll();
    freshRunner.executor.runUntilIdle();
    for (std::size_t caller = 1; caller < results.size(); ++caller) {
      EXPECT_TRUE(results[caller]->value) << callers << " caller " << caller;
    }
    EXPECT_EQ(freshPlatform.probes, 1) << callers;
    EXPECT_EQ(freshRunner.executor.armedCount(), 0u) << callers;
  }
}

TEST_F(ScreenCaptureTaskTest, AlreadyCancelledCallerStartsNothing) {
  auto& result = startValidation();
  result.handle.cancel();
  runner.executor.runUntilIdle();
  EXPECT_TRUE(holds<Cancelled>(result.error));
  EXPECT_EQ(pool.queued(), 0u);
}

TEST_F(ScreenCaptureTaskTest, PreflightBeforeAndAfterTheCheckRefuses) {
  platform.preflight = false;
  auto& before = startValidation();
  runner.executor.runUntilIdle();
  EXPECT_EQ(failureOf(before), Case::permission);
  EXPECT_EQ(pool.queued(), 0u) << "no check without the preflight";

  platform.preflight = true;
  platform.duringProbe = [this] { platform.preflight = false; };
  auto& after = startValidation();
  runner.executor.runUntilIdle();
  pool.runAll();
  runner.executor.runUntilIdle();
  EXPECT_EQ(failureOf(after), Case::permission);
  EXPECT_EQ(platform.probes, 1);
}

// The user's screen access counts like the desktop's preflight: without it neither a capture nor
// the access check reads anything, and taking it away during the check fails the check.
TEST_F(ScreenCaptureTaskTest, WithoutTheUsersScreenAccessNothingIsReadOrProbed) {
  given = false;
  auto& captured = startCapture(false);
  auto& checked = startValidation();
  runner.executor.runUntilIdle();
  EXPECT_EQ(failureOf(captured), Case::permission);
  EXPECT_EQ(failureOf(checked), Case::permission);
  EXPECT_EQ(pool.queued(), 0u);

  given = true;
  platform.duringProbe = [this] { given = false; };
  auto& during = startValidation();
  runner.executor.runUntilIdle();
  pool.runAll();
  runner.executor.runUntilIdle();
  EXPECT_EQ(failureOf(during), Case::permission);
  EXPECT_EQ(platform.probes, 1);
  EXPECT_EQ(platform.screenshots, 0);
}

TEST_F(ScreenCaptureTaskTest, DestroyedWhileCallersWaitLeavesNothingBehind) {
  auto local = std::make_unique<ScreenCapture>(platform, secureInput, recognizer, events, runner.executor,
                                               pool, accessGiven);
  auto& result = runner.start([&local] { return local->validateAccess(); });
  runner.executor.runUntilIdle();
  local.reset();
  // The probe's late answer finds no check; the caller still gets its time-out.
  pool.runAll();
  runner.executor.runUntilIdle();
  EXPECT_FALSE(result.ended);
  runner.executor.advance(8s);
  EXPECT_EQ(failureOf(result), Case::accessCheckTimedOut);
  EXPECT_EQ(runner.executor.armedCount(), 0u);
}

// Quitting while a recognition runs: the capture goes first, then the recognizer and the desktop,
// as the application tears them down. The capture must not return before the recognition that
// uses them has, and a step still queued must not start.
TEST(ScreenCaptureShutdownTest, DestroyingTheCaptureWaitsForTheRecognitionInProgress) {
  auto platform = std::make_unique<FakePlatform>();
  auto recognizer = std::make_unique<FakeRecognizer>();
  FakeSecureInput secureInput;
  FakeSystemEvents events;
  testing::TaskRunner runner;
  rt::ThreadPool pool("capture-test", 1);
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> recognitionReturned = false;
  recognizer->duringRecognition = [&started, released, &recognitionReturned] {
    started.set_value();
    released.wait();
    recognitionReturned = true;
  };
  auto capture = std::make_unique<ScreenCapture>(*platform, secureInput, *recognizer, events, runner.executor,
                                                 pool, accessGiven);
  runner.start([&capture] { return capture->capture(false); });
  std::future<void> recognizing = started.get_future();
  while (recognizing.wait_for(10ms) != std::future_status::ready) {
    runner.executor.runUntilIdle();
  }
  // A second step queued behind the held one, from a capture started meanwhile.
  runner.start([&capture] { return capture->capture(false); });
  runner.executor.runUntilIdle();

  // The recognition ends a moment after the quit began.
  std::thread releaser([&release] {
    std::this_thread::sleep_for(50ms);
    release.set_value();
  });
  runner.scope.cancelAll();
  capture.reset();
  EXPECT_TRUE(recognitionReturned);
  const int screenshotsAtQuit = platform->screenshots;
  recognizer.reset();
  platform.reset();
  releaser.join();
  // Let the pool drain: nothing it still held may reach the gone recognizer or desktop.
  std::promise<void> drained;
  pool.submit([&drained] { drained.set_value(); });
  drained.get_future().wait();
  EXPECT_EQ(screenshotsAtQuit, 1);
}

}  // namespace
}  // namespace tallyvane
