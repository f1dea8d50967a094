// The calendar's texts, lane and controller belong to the main thread: in builds with thread checks
// a call from any other thread stops the program there, naming the entry point.
#include <gtest/gtest.h>

#include "CalendarFixtures.h"
#include "LaneFixture.h"
#include "app/calendar/CalendarController.h"
#include "support/app/FakeCalendarSource.h"
#include "support/app/ThreadRules.h"

namespace tallyvane {
namespace {

using testing::berlin;

class CalendarThreadTest : public ::testing::Test, public testing::LaneFixture {
 protected:
  void SetUp() override { testing::prepareThreadRuleDeathTests(); }

  testing::FakeCalendarSource source;
  CalendarController controller{source, CalendarText(berlin(), "en_US"), executor};
};

TEST_F(CalendarThreadTest, EntryPointsRunOnTheMainThreadAndStopAnyOther) {
  // A copy shares the formatters, and with them the thread they belong to.
  const CalendarText text(berlin(), "en_US");
  const CalendarText copy = text;
  const Date noon = testing::local(berlin(), 2026, 3, 17, 12, 0);
  testing::expectMainThreadOnly({
      {"CalendarText::shortTime", [&] { text.shortTime(noon); }},
      {"CalendarText::duration", [&] { copy.duration(90); }},
      {"CalendarLane::dragLost", [&] { lane.dragLost(); }},
      {"CalendarLane::follow", [&] { lane.follow(testing::dayOf(0)); }},
      {"CalendarModel::closeInspector", [&] { controller.closeInspector(); }},
      {"CalendarModel::setShowingDates", [&] { controller.setShowingDates(true); }},
  });
  executor.runUntilIdle();
}

}  // namespace
}  // namespace tallyvane
