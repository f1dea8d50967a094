// The timer controller's entry points belong to the main thread: in builds with thread checks a
// call from any other thread stops the program there, naming the entry point.
#include <gtest/gtest.h>

#include "TimerControllerFixture.h"
#include "support/app/ThreadRules.h"

namespace tallyvane {
namespace {

class TimerControllerThreadTest : public ::testing::Test, public testing::TimerControllerFixture {
 protected:
  void SetUp() override { testing::prepareThreadRuleDeathTests(); }
};

TEST_F(TimerControllerThreadTest, EntryPointsRunOnTheMainThreadAndStopAnyOther) {
  TimerController& timers = make();
  testing::expectMainThreadOnly({
      {"TimerController::willSleep", [&] { timers.willSleep(); }},
      {"TimerController::networkPathChanged", [&] { timers.networkPathChanged(false); }},
      {"TimerController::connectSession", [&] { timers.connectSession(session, "ws-1"); }},
      {"TimerController::setShowsSeconds", [&] { timers.setShowsSeconds(true); }},
      {"TimerController::stop", [&] { timers.stop(); }},
  });
  settle();
}

}  // namespace
}  // namespace tallyvane
