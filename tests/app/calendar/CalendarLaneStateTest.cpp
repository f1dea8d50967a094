#include "app/calendar/CalendarLaneState.h"

#include <gtest/gtest.h>

#include "LaneFixture.h"

namespace tallyvane {
namespace {

using namespace testing;
using Edge = TimerEntryEditBounds::Edge;

const DateInterval today = dayOf(0);

TEST(CalendarLaneStateTest, DragsStopAtTheBoundsOnWholeMinutes) {
  // 08:00:20-08:30:40 between an entry ending 07:30 and one starting 09:00; now is 10:00.
  const TimerEntry entry = completed("A", at(8) + 20, at(8.5) + 40);
  const TimerEntry before = completed("P", at(7), at(7.5));
  const TimerEntry after = completed("N", at(9), at(9.5));
  const TimerEntry lateEntry = completed("L", at(23), at(23.5));
  struct Case {
    const char* name;
    TimerEntry dragged;
    std::vector<TimerEntry> timers;
    Edge edge;
    double pixels;  // at 320 pixels per hour: 16/3 pixels a minute
    Date now;
    TimerEntryInterval expected;
  };
  const Case cases[] = {
      {"end on the next whole minute",
       entry,
       {before, entry, after},
       Edge::end,
       16,
       at(10),
       {at(8) + 20, at(8.5) + 240}},
      {"end stops at the next entry",
       entry,
       {before, entry, after},
       Edge::end,
       400,
       at(10),
       {at(8) + 20, at(9)}},
      {"end stops at now", entry, {entry}, Edge::end, 400, at(8.75) + 30, {at(8) + 20, at(8.75) + 30}},
      {"end stops at the day's end", lateEntry, {lateEntry}, Edge::end, 400, at(30), {at(23), at(24)}},
      {"start stops at the previous entry",
       entry,
       {before, entry, after},
       Edge::start,
       -400,
       at(10),
       {at(7.5), at(8.5) + 40}},
      {"start stops at the day's start",
       completed("E", at(0.5), at(1)),
       {},
       Edge::start,
       -400,
       at(10),
       {at(0), at(1)}},
      {"start stops a second before the end",
       entry,
       {entry},
       Edge::start,
       400,
       at(10),
       {at(8.5) + 39, at(8.5) + 40}},
      {"end stops a second after the start",
       entry,
       {entry},
       Edge::end,
       -400,
       at(10),
       {at(8) + 20, at(8) + 21}},
      {"a few pixels round back to the edge",
       completed("W", at(8), at(8.5)),
       {},
       Edge::end,
       2,
       at(10),
       {at(8), at(8.5)}},
  };
  for (const Case& c : cases) {
    CalendarLaneState state;
    state.timers = c.timers;
    state.dragMoved(c.dragged, c.edge, today, c.now, 320, c.pixels / 2);
    // Every move starts again from the press: the second one decides.
    state.dragMoved(c.dragged, c.edge, today, c.now, 640, c.pixels);
    EXPECT_EQ(state.timerDraft, c.expected) << c.name;
    EXPECT_EQ(state.timerPreview, c.dragged.replacingInterval(c.expected)) << c.name;
    EXPECT_EQ(state.selectedTimerID, c.dragged.id) << c.name;
  }
}

TEST(CalendarLaneStateTest, ADragOfARunningEntryOrDuringASaveChangesNothing) {
  CalendarLaneState state;
  state.dragMoved(running("R", at(8)), Edge::start, today, at(9), 320, -100);
  EXPECT_EQ(state, CalendarLaneState());
  state.mutationInProgress = true;
  state.dragMoved(completed("A", at(8), at(8.5)), Edge::end, today, at(9), 320, 100);
  EXPECT_FALSE(state.resize);
}

TEST(CalendarLaneStateTest, AReleaseOnTheStartingIntervalSavesNothing) {
  const TimerEntry entry = completed("A", at(8), at(8.5));
  CalendarLaneState state;
  state.dragMoved(entry, Edge::end, today, at(10), 320, 100);
  state.dragMoved(entry, Edge::end, today, at(10), 320, 1);
  EXPECT_FALSE(state.dragReleased());
  EXPECT_FALSE(state.timerPreview);
  EXPECT_FALSE(state.busy());
}

TEST(CalendarLaneStateTest, AReloadRepairsTheSelectionAndAnUneditedDraft) {
  const TimerEntry entry = completed("A", at(8), at(8.5));
  const TimerEntry moved = completed("A", at(8.25), at(8.5));
  CalendarLaneState state;
  state.timers = {entry};
  state.selectTimer(entry);
  state.applyTimers({moved});
  EXPECT_EQ(state.timerDraft, moved.interval());

  state.writeDraft(TimerEntryInterval{at(7), at(8.5)});
  state.applyTimers({entry});
  EXPECT_EQ(state.timerDraft, (TimerEntryInterval{at(7), at(8.5)}));

  state.confirmingDeletion = true;
  state.applyTimers({completed("B", at(9), at(10))});
  EXPECT_FALSE(state.selectedTimerID);
  EXPECT_FALSE(state.timerDraft);
  EXPECT_FALSE(state.confirmingDeletion);
}

TEST(CalendarLaneStateTest, ClicksSelectDeselectAndWaitForTheRunningChange) {
  const TimerEntry entry = completed("A", at(8), at(8.5));
  CalendarLaneState state;
  state.selectedID = Uuid();
  state.clickTimer(entry);
  EXPECT_EQ(state.selectedTimerID, "A");
  EXPECT_FALSE(state.selectedID);
  state.clickTimer(entry);
  EXPECT_FALSE(state.selectedTimerID);
  state.mutationInProgress = true;
  state.clickTimer(entry);
  EXPECT_FALSE(state.selectedTimerID);
}

TEST(CalendarLaneStateTest, TheDayTotalClipsToTheDayAndCountsRunningEntriesUntilNow) {
  const auto duration = [](double seconds) { return std::to_string(static_cast<int>(seconds)); };
  CalendarLaneState state;
  EXPECT_EQ(state.timerSummary(today, at(12), duration), std::nullopt);
  state.timerLane = TimerLaneState::loaded;
  EXPECT_EQ(state.timerSummary(today, at(12), duration), "None");
  state.timers = {completed("Y", at(-0.5), at(0.75)), running("R", at(11)), running("F", at(13))};
  state.timerPreview = completed("Y", at(-0.5), at(5));
  EXPECT_EQ(state.timerSummary(today, at(12), duration), std::to_string(45 * 60 + 3600));
}

}  // namespace
}  // namespace tallyvane
