#include "app/calendar/CalendarState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CalendarFixtures.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::dayData;
using testing::local;
using testing::uuidNumber;

TimerEntry entry(std::string id, Date start, std::optional<Date> end) {
  TimerEntry made;
  made.id = std::move(id);
  made.status = end ? "completed" : "active";
  made.startedAt = start;
  made.endedAt = end;
  return made;
}

class CalendarStateTest : public ::testing::Test {
 protected:
  const Date now = local(berlin(), 2026, 3, 17, 15, 0);
  const DateInterval interval = calendarDayInterval(berlin(), now);
  const testing::DayData data = dayData({{1, local(berlin(), 2026, 3, 17, 9, 0), 600, "Review"}});
  const ActivityDay day{interval, data.episodes, data.observations, {}};
  const Uuid shownBlock = day.blocks().at(0).id();
  const TimerEntry loaded = entry("t-1", now - 3600, now - 1800);
  CalendarState calendar{now};
  CalendarLaneState& lane = calendar.lane;

  void SetUp() override { lane.timers = {loaded}; }

  TimerResize dragOf(const TimerEntry& dragged) const {
    return TimerResize{dragged, TimerEntryEditBounds(dragged, lane.timers, interval, now),
                       TimerEntryEditBounds::Edge::end, 320.0 / 3600};
  }
};

TEST_F(CalendarStateTest, AtMostOneOfASessionAndATimeEntryIsSelected) {
  const auto both = [this] { return lane.selectedID && lane.selectedTimerID; };
  calendar.selectSession(shownBlock);
  lane.selectTimer(loaded);
  EXPECT_FALSE(both());
  EXPECT_EQ(lane.selectedTimerID, "t-1");
  calendar.clickCard(shownBlock);
  EXPECT_FALSE(both());
  EXPECT_EQ(lane.selectedID, shownBlock);
  lane.clickTimer(loaded);
  EXPECT_FALSE(both());
  calendar.selectSession(shownBlock);
  EXPECT_FALSE(both());
  EXPECT_FALSE(lane.selectedTimerID);
}

TEST_F(CalendarStateTest, InspectorAndAlertFollowWhatTheSelectionResolvesTo) {
  const struct {
    const char* name;
    std::optional<Uuid> block;
    std::optional<std::string> timer;
    InspectorChoice inspector;
    const char* title;
  } cases[] = {
      {"nothing", std::nullopt, std::nullopt, InspectorChoice::none, "Delete activity?"},
      {"a session of the day", shownBlock, std::nullopt, InspectorChoice::activity, "Delete activity?"},
      {"a session of another day", uuidNumber(77), std::nullopt, InspectorChoice::none, "Delete activity?"},
      {"a loaded entry", std::nullopt, "t-1", InspectorChoice::timeEntry, "Delete time entry?"},
      {"an entry no longer loaded", std::nullopt, "t-gone", InspectorChoice::none, "Delete activity?"},
      // No flow selects both; were it to happen, the session's inspector shows and the alert
      // still names the entry.
      {"both", shownBlock, "t-1", InspectorChoice::activity, "Delete time entry?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lane.resetSelection();
    lane.selectedID = c.block;
    lane.selectedTimerID = c.timer;
    EXPECT_EQ(calendar.inspectorChoice(day), c.inspector);
    EXPECT_EQ(calendar.alertTitle(), c.title);
  }
}

TEST_F(CalendarStateTest, EscapeCancelsADragBeforeItClosesAndNeverDuringAMutation) {
  const TimerEntry running = entry("t-2", now - 600, std::nullopt);
  const TimerEntryInterval edited{now - 3000, now - 1800};
  const struct {
    const char* name;
    bool mutating;
    std::optional<TimerEntry> dragged;
    bool selectionKept;
    std::optional<TimerEntryInterval> draft;
    bool cancelled;
  } cases[] = {
      {"selection only", false, std::nullopt, false, std::nullopt, false},
      {"during a save", true, std::nullopt, true, edited, false},
      {"during a save and a drag", true, loaded, true, edited, false},
      {"during a drag", false, loaded, true, TimerEntryInterval{now - 3600, now - 1800}, true},
      {"during a drag of an entry without end", false, running, true, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarLaneState s;
    s.timers = {loaded, running};
    s.selectTimer(loaded);
    s.timerDraft = edited;
    s.mutationInProgress = c.mutating;
    s.mutationError = "Couldn’t save.";
    if (c.dragged) {
      s.resize = TimerResize{*c.dragged, TimerEntryEditBounds(*c.dragged, s.timers, interval, now),
                             TimerEntryEditBounds::Edge::end, 320.0 / 3600};
      s.timerPreview = *c.dragged;
    }
    const CalendarLaneState before = s;
    s.closeInspector();
    if (c.mutating) {
      EXPECT_EQ(s, before);
      continue;
    }
    EXPECT_EQ(s.selectedTimerID.has_value(), c.selectionKept);
    EXPECT_EQ(s.timerDraft, c.draft);
    EXPECT_FALSE(s.resize);
    EXPECT_FALSE(s.timerPreview);
    EXPECT_EQ(s.cancelledResize, c.cancelled);
  }
  CalendarLaneState idle;
  idle.timers = {loaded};
  const CalendarLaneState untouched = idle;
  idle.closeInspector();
  EXPECT_EQ(idle, untouched) << "Escape with nothing selected changes nothing";
}

TEST_F(CalendarStateTest, CardClicksToggleAndWaitForMutationsAndDrags) {
  calendar.clickCard(shownBlock);
  EXPECT_EQ(lane.selectedID, shownBlock);
  calendar.clickCard(uuidNumber(9));
  EXPECT_EQ(lane.selectedID, uuidNumber(9));
  calendar.clickCard(uuidNumber(9));
  EXPECT_FALSE(lane.selectedID) << "a click on the selected card deselects it";

  lane.selectTimer(loaded);
  lane.mutationError = "Couldn’t save.";
  calendar.clickCard(shownBlock);
  EXPECT_EQ(lane.selectedID, shownBlock);
  EXPECT_FALSE(lane.timerDraft) << "the selection was reset first";
  EXPECT_FALSE(lane.mutationError);

  for (bool mutating : {true, false}) {
    CalendarState busy = calendar;
    busy.lane.mutationInProgress = mutating;
    if (!mutating) {
      busy.lane.resize = dragOf(loaded);
    }
    const CalendarState before = busy;
    busy.clickCard(uuidNumber(9));
    EXPECT_EQ(busy, before);
  }
}

TEST_F(CalendarStateTest, LeavingACardClearsOnlyItsOwnHover) {
  CalendarState state{now};
  state.enterCard(uuidNumber(1));
  state.enterCard(uuidNumber(2));
  state.leaveCard(uuidNumber(1));
  EXPECT_EQ(state.hoveredID, uuidNumber(2));
  state.leaveCard(uuidNumber(2));
  EXPECT_FALSE(state.hoveredID);
}

TEST_F(CalendarStateTest, OnlyAnotherCalendarDayOrWorkspaceCountsAsAChange) {
  CalendarState state{now, "w-1"};
  EXPECT_FALSE(state.showDay(now + 3600, berlin())) << "another instant of the same day";
  EXPECT_EQ(state.day, now + 3600);
  EXPECT_TRUE(state.showDay(now + 86400, berlin()));
  EXPECT_FALSE(state.setWorkspace("w-1"));
  EXPECT_TRUE(state.setWorkspace(std::nullopt));
  EXPECT_EQ(state.laneKey(interval), (TimerLaneKey{interval.start, std::nullopt}));
}

TEST_F(CalendarStateTest, ZoomStepsStayWithinTheBounds) {
  CalendarState state{now};
  EXPECT_EQ(state.zoomPercent(), 100);
  EXPECT_EQ(state.zoomed(80), 400);
  EXPECT_EQ(state.zoomed(5000), 960) << "a large change stops at the bound";
  state.pointsPerHour = 960;
  EXPECT_FALSE(state.zoomed(80));
  EXPECT_FALSE(state.canZoomIn());
  EXPECT_EQ(state.zoomPercent(), 300);
  state.pointsPerHour = 160;
  EXPECT_EQ(state.zoomPercent(), 50);
  EXPECT_FALSE(state.canZoomOut());
  EXPECT_FALSE(state.zoomed(std::nan("")));
}

TEST_F(CalendarStateTest, ADayTheZoneCannotGiveLastsADayFromTheInstant) {
  const Date far = Date(2.0e12);
  EXPECT_EQ(calendarDayInterval(berlin(), far), (DateInterval{far, far + 86400}));
}

}  // namespace
}  // namespace tallyvane
