// The timer controller's entry points belong to the main thread: in builds with thread checks a
// call from any other thread stops the program there, naming the entry point.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TimerControllerFixture.h"

namespace tallyvane {
namespace {

class TimerControllerThreadTest : public ::testing::Test, public testing::TimerControllerFixture {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    GTEST_SKIP() << "thread checks are compiled out with NDEBUG";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(TimerControllerThreadTest, EntryPointsRunOnTheMainThreadAndStopAnyOther) {
  TimerController& timers = make();
  struct EntryPoint {
    std::string name;
    std::function<void()> call;
  };
  const std::vector<EntryPoint> entryPoints = {
      {"willSleep", [&] { timers.willSleep(); }},
      {"networkPathChanged", [&] { timers.networkPathChanged(false); }},
      {"connectSession", [&] { timers.connectSession(session, "ws-1"); }},
      {"setShowsSeconds", [&] { timers.setShowsSeconds(true); }},
      {"stop", [&] { timers.stop(); }},
  };
  for (const EntryPoint& entry : entryPoints) {
    SCOPED_TRACE(entry.name);
    entry.call();
    EXPECT_DEATH(
        {
          std::thread other(entry.call);
          other.join();
        },
        "called on the wrong thread in .*TimerController::" + entry.name);
  }
  settle();
}

}  // namespace
}  // namespace tallyvane
