// The Auto Track controller and its workers belong to the main thread: in builds with thread
// checks a call from any other thread stops the program there, naming the entry point.
#include <gtest/gtest.h>

#include "AutoTrackFixture.h"
#include "support/app/ThreadRules.h"

namespace tallyvane::testing {
namespace {

class ActivityControllerThreadTest : public AutoTrackTest {
 protected:
  void SetUp() override { prepareThreadRuleDeathTests(); }
};

TEST_F(ActivityControllerThreadTest, EntryPointsRunOnTheMainThreadAndStopAnyOther) {
  ActivityController& made = make();
  expectMainThreadOnly({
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
  });
  settleTasks();
}

}  // namespace
}  // namespace tallyvane::testing
