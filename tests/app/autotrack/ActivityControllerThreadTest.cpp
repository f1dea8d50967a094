// The Auto Track controller and its workers belong to the main thread: in builds with thread
// checks a call from any other thread stops the program there, naming the entry point.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AutoTrackFixture.h"

namespace tallyvane::testing {
namespace {

class ActivityControllerThreadTest : public AutoTrackTest {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    GTEST_SKIP() << "thread checks are compiled out with NDEBUG";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(ActivityControllerThreadTest, EntryPointsRunOnTheMainThreadAndStopAnyOther) {
  ActivityController& made = make();
  struct EntryPoint {
    std::string name;
    std::function<void()> call;
  };
  const std::vector<EntryPoint> entryPoints = {
      {"ActivityController::setExclusions", [&] { made.setExclusions("org.example.secret"); }},
      {"ActivityController::clearSwitchNotice", [&] { made.clearSwitchNotice(); }},
      {"ActivityController::start", [&] { made.start(); }},
      {"ActivityController::suspend", [&] { made.suspend("lock"); }},
      {"ActivityController::saveSettings", [&] { made.saveSettings(); }},
      {"ActivityController::postponeAutoTrack", [&] { made.postponeAutoTrack(); }},
      {"ClassificationWorker::cancel", [&] { ActivityControllerAccess::classifier(made).cancel(); }},
      {"EpisodeSummaryWorker::cancel", [&] { ActivityControllerAccess::summaries(made).cancel(); }},
      {"EpisodeSyncWorker::cancel", [&] { ActivityControllerAccess::sync(made).cancel(); }},
      {"ActivityContextRefresh::cancel", [&] { ActivityControllerAccess::contextRefresh(made).cancel(); }},
  };
  for (const EntryPoint& entry : entryPoints) {
    SCOPED_TRACE(entry.name);
    entry.call();
    EXPECT_DEATH(
        {
          std::thread other(entry.call);
          other.join();
        },
        "called on the wrong thread in .*" + entry.name);
  }
  settleTasks();
}

}  // namespace
}  // namespace tallyvane::testing
