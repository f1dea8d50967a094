// The minute tick, the seconds clock, the strip values and the strip's stored preferences.
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "TimerControllerFixture.h"
#include "strip/MenuBarItem.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using testing::activeAnswer;
using testing::activePath;
using testing::projectA;
using testing::timerJson;
using testing::timerOne;

class TimerControllerClockTest : public ::testing::Test, public testing::TimerControllerFixture {
 protected:
  TimerController& running(std::int64_t elapsed, const std::string& workspace = "ws-1") {
    on(activePath, [elapsed, workspace](const HttpRequest&) {
      return activeAnswer(timerJson(timerOne, projectA, elapsed, std::nullopt, workspace));
    });
    TimerController& timers = make();
    timers.connectSession(session, "ws-1");
    settle();
    return timers;
  }
};

TEST_F(TimerControllerClockTest, TheFirstWaitsEndJustAfterTheNextMinuteAndSecond) {
  struct Case {
    const char* name;
    rt::Duration wallShift;  // the wall clock set back moves the start into the future
    rt::Duration minute;
    rt::Duration second;
  };
  const std::vector<Case> cases = {
      {"anchored 10.5 s ago", 0s, 49'550ms, 520ms},
      {"anchored in the future", -30s, 60'050ms, 1'020ms},
  };
  for (const Case& c : cases) {
    testing::TimerControllerFixture fixture;
    fixture.on(activePath,
               [](const HttpRequest&) { return activeAnswer(timerJson(timerOne, projectA, 10)); });
    TimerController& timers = fixture.make();
    timers.connectSession(fixture.session, "ws-1");
    fixture.settle();
    fixture.executor.advance(500ms);
    fixture.executor.setWallTime(fixture.executor.now(rt::Clock::wall) + c.wallShift);
    fixture.executor.runUntilIdle();

    QSignalSpy clock(&timers, &TimerController::clockChanged);
    QSignalSpy seconds(&timers.seconds(), &SecondsClock::nowChanged);
    timers.setShowsSeconds(true);  // restarts both clocks from the anchor
    EXPECT_EQ(seconds.count(), 1) << c.name << ": the seconds clock starts at once";
    fixture.executor.advance(c.second - 1ms);
    EXPECT_EQ(seconds.count(), 1) << c.name;
    fixture.executor.advance(1ms);
    EXPECT_EQ(seconds.count(), 2) << c.name;
    fixture.executor.advance(c.minute - c.second - 1ms);
    EXPECT_EQ(clock.count(), 0) << c.name;
    fixture.executor.advance(1ms);
    EXPECT_EQ(clock.count(), 1) << c.name;
    EXPECT_EQ(timers.clock(), fixture.now()) << c.name;
  }
}

TEST_F(TimerControllerClockTest, TheStripPreferencesAreStoredAndTickedOnEveryAssignment) {
  TimerController& timers = running(10);
  QSignalSpy stored(&preferences, &Preferences::changed);
  QSignalSpy layoutSpy(&timers, &TimerController::layoutChanged);
  QSignalSpy seconds(&timers.seconds(), &SecondsClock::nowChanged);

  timers.setShowsSeconds(true);
  EXPECT_EQ(preferences.boolValue("menuBarShowsSeconds"), true);
  EXPECT_TRUE(timers.seconds().running());
  EXPECT_EQ(seconds.count(), 1);

  timers.setLayout(timers.layout());
  EXPECT_EQ(layoutSpy.count(), 1) << "an equal layout is still published";
  EXPECT_EQ(preferences.dataValue("menuBarLayout"), timers.layout().encoded()) << "and stored";
  EXPECT_EQ(seconds.count(), 2) << "and ticked: the seconds clock restarted";
  EXPECT_EQ(stored.count(), 2);

  timers.setLayout(MenuBarLayout({MenuBarItem::project}, {}));
  EXPECT_FALSE(timers.seconds().running()) << "a layout without the running time stops the seconds";
  const Date last = timers.seconds().now();
  executor.advance(5s);
  EXPECT_EQ(timers.seconds().now(), last);

  TimerControllerFixture reopened;
  reopened.preferences.setData("menuBarLayout", preferences.dataValue("menuBarLayout").value());
  reopened.preferences.setBool("menuBarShowsSeconds", true);
  TimerController& again = reopened.make();
  EXPECT_EQ(again.layout(), timers.layout());
  EXPECT_TRUE(again.showsSeconds());

  TimerControllerFixture damaged;
  damaged.preferences.setData("menuBarLayout", "{not json");
  EXPECT_EQ(damaged.make().layout(), MenuBarLayout::standard());
}

TEST_F(TimerControllerClockTest, StripValuesCountFromTheLocalAnchor) {
  TimerControllerFixture fresh;
  TimerController& idle = fresh.make();
  const MenuBarValues nothing = idle.menuBarValues(fresh.now());
  EXPECT_EQ(nothing.todaySeconds, std::nullopt);
  EXPECT_TRUE(nothing.todayMoney.empty());
  EXPECT_FALSE(nothing.profit);
  EXPECT_FALSE(idle.todaySeconds());

  TimerController& timers = running(10, "ws-9");
  const Date start = now() - 10;
  EXPECT_EQ(timers.menuBarValues(start + 59.9).elapsedSeconds, 59);
  EXPECT_EQ(timers.menuBarValues(start - 5).elapsedSeconds, 0);
  EXPECT_EQ(timers.menuBarValues(now()).todaySeconds, 600);
  EXPECT_EQ(timers.menuBarValues(now() + 30).todaySeconds, 600) << "no timer was running in the summary";
  ASSERT_TRUE(timers.timerElsewhere());
  EXPECT_EQ(timers.timerElsewhere()->name, "another workspace");
  timers.setWorkspaces({TallyvaneWorkspaceChoice{"ws-9", "Studio", "member"}});
  EXPECT_EQ(timers.menuBarValues(now()).elsewhere->name, "Studio");
}

}  // namespace
}  // namespace tallyvane
