// The calendar's texts, lane and controller belong to the main thread: in builds with thread checks
// a call from any other thread stops the program there, naming the entry point.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CalendarFixtures.h"
#include "LaneFixture.h"
#include "app/calendar/CalendarController.h"
#include "support/app/FakeCalendarSource.h"

namespace tallyvane {
namespace {

using testing::berlin;

class CalendarThreadTest : public ::testing::Test, public testing::LaneFixture {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    GTEST_SKIP() << "thread checks are compiled out with NDEBUG";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  testing::FakeCalendarSource source;
  CalendarController controller{source, CalendarText(berlin(), "en_US"), executor};
};

TEST_F(CalendarThreadTest, EntryPointsRunOnTheMainThreadAndStopAnyOther) {
  // A copy shares the formatters, and with them the thread they belong to.
  const CalendarText text(berlin(), "en_US");
  const CalendarText copy = text;
  const Date noon = testing::local(berlin(), 2026, 3, 17, 12, 0);
  struct EntryPoint {
    std::string name;
    std::function<void()> call;
  };
  const std::vector<EntryPoint> entryPoints = {
      {"CalendarText::shortTime", [&] { text.shortTime(noon); }},
      {"CalendarText::duration", [&] { copy.duration(90); }},
      {"CalendarLane::dragLost", [&] { lane.dragLost(); }},
      {"CalendarLane::follow", [&] { lane.follow(testing::dayOf(0)); }},
      {"CalendarController::closeInspector", [&] { controller.closeInspector(); }},
      {"CalendarController::setShowingDates", [&] { controller.setShowingDates(true); }},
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
  executor.runUntilIdle();
}

}  // namespace
}  // namespace tallyvane
