#include "app/calendar/CalendarController.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "CalendarFixtures.h"
#include "app/runtime/ManualExecutor.h"
#include "support/app/FakeCalendarSource.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using testing::berlin;
using testing::dayData;
using testing::local;

// Lists as the store hands them out (here in the order of the ids): a list made from another with
// some records replaced shares the others with it, the very records and the pieces they sit in.
template <class T>
SharedList<T> replaced(const SharedList<T>& list, const T& gone, T added) {
  const auto order = [](const T& a, const T& b) { return a.id < b.id; };
  typename SharedList<T>::Elements next{std::make_shared<const T>(std::move(added))};
  return *list.merged({&gone}, std::move(next), order);
}

template <class T>
SharedList<T> ordered(std::vector<T> records) {
  std::sort(records.begin(), records.end(), [](const T& a, const T& b) { return a.id < b.id; });
  return SharedList<T>(std::move(records));
}

TEST(ActivityDayCacheTest, BuildsAgainOnlyForANewDayStartOrANewRevisionThatChangesWhatTheDayHolds) {
  const Date noon = local(berlin(), 2026, 3, 17, 12, 0);
  const DateInterval today = calendarDayInterval(berlin(), noon);
  const DateInterval tomorrow = calendarDayInterval(berlin(), noon + 86400);
  const testing::DayData data = dayData({{1, noon, 600, "Noon"}, {2, noon + 86400, 600, "Tomorrow"}});
  const ObservationList observations = ordered(data.observations);
  const EpisodeList episodes = ordered(data.episodes);
  // Tomorrow's episode longer, then today's observation classified again.
  const EpisodeList tomorrowChanged = [&] {
    ActivityEpisode longer = episodes[1];
    longer.intervals[0].end = longer.intervals[0].end + 60;
    return replaced(episodes, episodes[1], longer);
  }();
  const ObservationList todayChanged = [&] {
    Observation again = observations[0];
    again.windowTitle = "Another title";
    return replaced(observations, observations[0], again);
  }();
  const std::vector<WorkProject> projects;
  const struct {
    DateInterval interval;
    std::int64_t revision;
    const EpisodeList& episodes;
    const ObservationList& observations;
    std::int64_t built;
  } steps[] = {
      {today, 1, episodes, observations, 1},
      {today, 1, episodes, observations, 1},
      {today, 2, episodes, observations, 1},         // the same lists again
      {today, 3, tomorrowChanged, observations, 1},  // another day's episode
      {today, 4, tomorrowChanged, todayChanged, 2},  // one of the day's observations
      {tomorrow, 4, tomorrowChanged, todayChanged, 3},
      // One day only: back to a day seen before builds it again.
      {today, 4, tomorrowChanged, todayChanged, 4},
      // The key is the day's start.
      {DateInterval{today.start, today.end + 3600}, 4, episodes, observations, 4},
  };
  ActivityDayCache cache;
  for (const auto& step : steps) {
    const ActivityDay& day =
        cache.day(step.interval, step.revision, {step.episodes, step.observations, projects});
    EXPECT_EQ(cache.built(), step.built);
    EXPECT_EQ(day.interval().start, step.interval.start);
  }
}

TEST(ActivityDayCacheTest, BuildingFromTheSharedListsGivesTheWholeListsDay) {
  const Date noon = local(berlin(), 2026, 3, 17, 12, 0);
  const testing::DayData data = dayData({{1, noon - 86400, 600, "Yesterday"},
                                         {2, local(berlin(), 2026, 3, 16, 23, 50), 1200, "Across midnight"},
                                         {3, noon, 600, "Noon", "writing", "Notes", "org.example.Notes"},
                                         {4, noon + 700, 600, ""},
                                         {5, noon + 86400, 600, "Tomorrow"}});
  const DateInterval today = calendarDayInterval(berlin(), noon);
  const ActivityDay whole(today, data.episodes, data.observations, {});
  ActivityDayCache cache;
  const ObservationList observations = ordered(data.observations);
  const EpisodeList episodes = ordered(data.episodes);
  EXPECT_EQ(cache.day(today, 1, {episodes, observations, {}}), whole);
  EXPECT_GE(whole.blocks().size(), 2u);

  // The index follows a list that shares the rest: one observation changed.
  std::vector<Observation> changed = data.observations;
  changed[2].application = "Writer";
  const ObservationList next = replaced(observations, observations[2], changed[2]);
  ASSERT_EQ(observations[2].id, changed[2].id);
  const ActivityDay changedDay(today, data.episodes, changed, {});
  ASSERT_NE(changedDay, whole);
  EXPECT_EQ(cache.day(today, 2, {episodes, next, {}}), changedDay);
}

class CalendarControllerTest : public ::testing::Test {
 protected:
  rt::ManualExecutor executor{
      std::chrono::seconds(static_cast<std::int64_t>(local(berlin(), 2026, 3, 17, 15, 0).unixSeconds()))};
  testing::FakeCalendarSource source;
  CalendarController controller{source, CalendarText(berlin(), "en_US"), executor};
};

TEST_F(CalendarControllerTest, StartsOnTheCurrentInstantAndLoadsItsDay) {
  EXPECT_EQ(controller.state().day, local(berlin(), 2026, 3, 17, 15, 0));
  EXPECT_TRUE(controller.showsToday());
  executor.runUntilIdle();
  ASSERT_EQ(source.loadCalls.size(), 1u);
  EXPECT_EQ(source.loadCalls[0].interval, calendarDayInterval(berlin(), controller.now()));
  EXPECT_EQ(controller.lane().timerLane, TimerLaneState::loading);
  source.loadCalls[0].held->answer(std::vector<TimerEntry>{});
  executor.runUntilIdle();
  EXPECT_EQ(controller.lane().timerLane, TimerLaneState::loaded);
}

TEST_F(CalendarControllerTest, AWorkspaceChangeResetsAndReloadsButNewDataDoesNeither) {
  const testing::DayData data = dayData({{1, local(berlin(), 2026, 3, 17, 9, 0), 600, "Review"}});
  source.setData(data.observations, data.episodes);
  executor.runUntilIdle();
  const Uuid block = controller.day().blocks().at(0).id();
  controller.clickCard(block);
  QSignalSpy days(&controller, &CalendarController::dayChanged);

  const testing::DayData more = dayData({{1, local(berlin(), 2026, 3, 17, 9, 0), 900, "Review"},
                                         {2, local(berlin(), 2026, 3, 17, 11, 0), 600, "Plan"}});
  source.setData(more.observations, more.episodes);
  executor.runUntilIdle();
  EXPECT_EQ(controller.lane().selectedID, block);
  EXPECT_EQ(source.loadCalls.size(), 1u);
  EXPECT_EQ(controller.day().blocks().size(), 2u) << "a new revision builds the day again";

  source.setWorkspace("w-2");
  executor.runUntilIdle();
  EXPECT_FALSE(controller.lane().selectedID);
  ASSERT_EQ(source.loadCalls.size(), 2u);
  EXPECT_EQ(controller.state().workspace, "w-2");

  source.loadCalls[0].held->answer(std::vector<TimerEntry>{});
  executor.runUntilIdle();
  EXPECT_EQ(controller.lane().timerLane, TimerLaneState::loading) << "the old workspace's answer is dropped";
  EXPECT_EQ(days.count(), 0);
}

TEST_F(CalendarControllerTest, AnotherDayResetsTheSelectionAndRestartsTheLane) {
  executor.runUntilIdle();
  controller.clickCard(testing::uuidNumber(5));
  QSignalSpy days(&controller, &CalendarController::dayChanged);
  controller.showDay(controller.now() + 3600);
  EXPECT_EQ(days.count(), 0);
  EXPECT_TRUE(controller.lane().selectedID);
  controller.showDay(controller.now() - 86400);
  EXPECT_EQ(days.count(), 1);
  EXPECT_FALSE(controller.lane().selectedID);
  EXPECT_FALSE(controller.showsToday());
  executor.runUntilIdle();
  ASSERT_EQ(source.loadCalls.size(), 2u);
  EXPECT_EQ(source.loadCalls[1].interval.start, local(berlin(), 2026, 3, 16));
}

TEST_F(CalendarControllerTest, TicksAtTheStartOfEveryMinute) {
  QSignalSpy minutes(&controller, &CalendarController::minuteChanged);
  executor.runUntilIdle();
  executor.advance(59s);
  EXPECT_EQ(minutes.count(), 0);
  executor.advance(1s);
  EXPECT_EQ(minutes.count(), 1);
  executor.advance(150s);
  EXPECT_EQ(minutes.count(), 3);
}

TEST_F(CalendarControllerTest, ZoomStaysWithinItsBounds) {
  QSignalSpy scales(&controller, &CalendarController::scaleChanged);
  EXPECT_TRUE(controller.setPointsPerHour(400));
  EXPECT_FALSE(controller.setPointsPerHour(400));
  EXPECT_TRUE(controller.setPointsPerHour(5000));
  EXPECT_EQ(controller.state().pointsPerHour, 960);
  EXPECT_FALSE(controller.setPointsPerHour(2000));
  ASSERT_EQ(scales.count(), 2);
  EXPECT_EQ(scales.at(1).at(0).toDouble(), 400);
  EXPECT_EQ(scales.at(1).at(1).toDouble(), 960);
}

}  // namespace
}  // namespace tallyvane
