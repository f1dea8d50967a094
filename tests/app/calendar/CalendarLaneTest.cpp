#include "app/calendar/CalendarLane.h"

#include <gtest/gtest.h>

#include <chrono>

#include "LaneFixture.h"
#include "activity/ActivityEpisode.h"
#include "activity/TallyvaneAPIError.h"
#include "support/NumberedUuid.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using Edge = TimerEntryEditBounds::Edge;

class CalendarLaneTest : public ::testing::Test, public LaneFixture {
 protected:
  const TimerEntry morning = completed("A", at(8), at(8.5));
  const TimerEntry noon = completed("B", at(11), at(12));

  // Today loaded with the two entries, `morning` selected.
  void loadToday() {
    show(0);
    service.answerLoad(std::vector{morning});
    executor.runUntilIdle();
    update([&](CalendarLaneState& state) { state.selectTimer(morning); });
  }
};

TEST_F(CalendarLaneTest, TodayReloadsEveryMinuteAndAPastDayLoadsOnce) {
  show(0);
  EXPECT_EQ(state().timerLane, TimerLaneState::loading);
  ASSERT_EQ(service.loads.size(), 1u);
  EXPECT_EQ(service.loads[0], dayOf(0));
  service.answerLoad(std::vector{morning});
  executor.runUntilIdle();
  EXPECT_EQ(state().timerLane, TimerLaneState::loaded);
  EXPECT_EQ(state().timers, std::vector{morning});
  executor.advance(59s);
  EXPECT_EQ(service.loads.size(), 1u);
  executor.advance(1s);
  EXPECT_EQ(service.loads.size(), 2u);

  show(-1);
  EXPECT_TRUE(state().timers.empty());
  EXPECT_EQ(state().timerLane, TimerLaneState::loading);
  // The cancelled loop of today ends at its held load; only yesterday's load follows.
  ASSERT_EQ(service.loads.size(), 3u);
  EXPECT_EQ(service.loads[2], dayOf(-1));
  service.answerLoad(std::nullopt);
  service.answerLoad(std::vector{noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers, std::vector{noon});
  executor.advance(10min);
  EXPECT_EQ(service.loads.size(), 3u);
}

TEST_F(CalendarLaneTest, OnlyTheFirstFailedLoadShowsUnavailableAndLaterFailuresKeepTheEntries) {
  show(0);
  service.answerLoad(std::nullopt);
  executor.runUntilIdle();
  EXPECT_EQ(state().timerLane, TimerLaneState::unavailable);
  EXPECT_EQ(state().timerSummary(dayOf(0), at(9), [](double) { return "x"; }), "Unavailable");

  executor.advance(60s);
  service.answerLoad(std::vector{morning});
  executor.runUntilIdle();
  EXPECT_EQ(state().timerLane, TimerLaneState::loaded);

  executor.advance(60s);
  service.answerLoad(std::nullopt);
  executor.runUntilIdle();
  EXPECT_EQ(state().timerLane, TimerLaneState::loaded);
  EXPECT_EQ(state().timers, std::vector{morning});
}

TEST_F(CalendarLaneTest, ALoadOverlappedByASaveIsDroppedAndLoadedAgainAfterIt) {
  loadToday();
  executor.advance(60s);
  ASSERT_EQ(service.heldLoads.size(), 1u);
  const TimerEntryInterval moved{at(8), at(8.75)};
  update([&](CalendarLaneState& state) { state.writeDraft(moved); });
  lane.save(morning, dayOf(0));
  executor.runUntilIdle();
  ASSERT_EQ(service.saves, std::vector{moved});
  EXPECT_TRUE(state().mutationInProgress);
  EXPECT_EQ(state().timerPreview, morning.replacingInterval(moved));

  // The load started before the save: its older list never reaches the lane.
  service.answerLoad(std::vector{morning, noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers, std::vector{morning});
  executor.advance(1s);
  EXPECT_EQ(service.loads.size(), 2u);

  HeldCalendarSource::take(service.heldSaves)->answer(morning.replacingInterval(moved));
  executor.runUntilIdle();
  EXPECT_FALSE(state().mutationInProgress);
  EXPECT_EQ(state().timers, std::vector{morning.replacingInterval(moved)});
  EXPECT_EQ(state().timerDraft, moved);
  EXPECT_FALSE(state().timerPreview);
  executor.advance(200ms);
  ASSERT_EQ(service.loads.size(), 3u);
  service.answerLoad(std::vector{morning.replacingInterval(moved), noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers.size(), 2u);
}

TEST_F(CalendarLaneTest, ALoadThatAnswersAfterASaveEndedIsDroppedAndLoadedAgain) {
  loadToday();
  executor.advance(60s);
  ASSERT_EQ(service.heldLoads.size(), 1u);
  const TimerEntryInterval moved{at(8), at(8.75)};
  update([&](CalendarLaneState& state) { state.writeDraft(moved); });
  lane.save(morning, dayOf(0));
  executor.runUntilIdle();
  HeldCalendarSource::take(service.heldSaves)->answer(morning.replacingInterval(moved));
  executor.runUntilIdle();
  ASSERT_FALSE(state().busy());
  ASSERT_EQ(state().timers, std::vector{morning.replacingInterval(moved)});

  // The load was asked for before the save and answers after it ended, with the old times: the
  // lane is not busy any more, only the revision tells.
  service.answerLoad(std::vector{morning, noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers, std::vector{morning.replacingInterval(moved)});
  ASSERT_EQ(service.loads.size(), 3u) << "loaded again at once";
  service.answerLoad(std::vector{morning.replacingInterval(moved), noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers, (std::vector{morning.replacingInterval(moved), noon}));
}

TEST_F(CalendarLaneTest, APausedLaneAsksForNothingAndLoadsAgainWhenResumed) {
  loadToday();
  executor.advance(60s);
  ASSERT_EQ(service.loads.size(), 2u);
  lane.pause();
  service.answerLoad(std::vector{morning, noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers, std::vector{morning}) << "the load the pause cut short is dropped";
  executor.advance(10min);
  EXPECT_EQ(service.loads.size(), 2u);

  // A day shown meanwhile empties the lane and waits too.
  show(-1);
  EXPECT_TRUE(state().timers.empty());
  EXPECT_EQ(service.loads.size(), 2u);
  lane.resume();
  executor.runUntilIdle();
  ASSERT_EQ(service.loads.size(), 3u);
  EXPECT_EQ(service.loads[2], dayOf(-1));
  service.answerLoad(std::vector{noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers, std::vector{noon});

  show(0);
  service.answerLoad(std::vector{morning});
  executor.runUntilIdle();
  lane.pause();
  lane.resume();
  executor.runUntilIdle();
  EXPECT_EQ(state().timers, std::vector{morning}) << "the entries stay until the new load answers";
  ASSERT_EQ(service.loads.size(), 5u);
  service.answerLoad(std::vector{morning, noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers.size(), 2u);
  executor.advance(60s);
  EXPECT_EQ(service.loads.size(), 6u) << "and every minute again while today is shown";
}

TEST_F(CalendarLaneTest, ARefusedSaveShowsItsSentenceAndReloadsBeforeItEnds) {
  loadToday();
  update([&](CalendarLaneState& state) { state.writeDraft(TimerEntryInterval{at(8), at(8.75)}); });
  lane.save(morning, dayOf(0));
  executor.runUntilIdle();
  HeldCalendarSource::take(service.heldSaves)
      ->fail(std::make_exception_ptr(TallyvaneAPIError::http(409, "ENTRY_CHANGED")));
  executor.runUntilIdle();
  EXPECT_EQ(state().mutationError, "This entry changed elsewhere. Review the latest times and try again.");
  ASSERT_EQ(service.loads.size(), 2u);
  EXPECT_TRUE(state().mutationInProgress);

  const TimerEntry elsewhere = completed("A", at(7), at(8.25));
  service.answerLoad(std::vector{elsewhere});
  executor.runUntilIdle();
  EXPECT_FALSE(state().mutationInProgress);
  EXPECT_EQ(state().timers, std::vector{elsewhere});
  // The user's edit stays for another try.
  EXPECT_EQ(state().timerDraft, (TimerEntryInterval{at(8), at(8.75)}));
}

TEST_F(CalendarLaneTest, ASaveAnsweredAfterTheDayChangedChangesNothing) {
  loadToday();
  update([&](CalendarLaneState& state) { state.writeDraft(TimerEntryInterval{at(8), at(8.75)}); });
  lane.save(morning, dayOf(0));
  executor.runUntilIdle();
  show(1);
  executor.advance(1s);
  // The next day's lane waits for the save to end.
  EXPECT_EQ(service.loads.size(), 1u);

  HeldCalendarSource::take(service.heldSaves)
      ->fail(std::make_exception_ptr(TallyvaneAPIError::http(409, "TIME_OVERLAP")));
  executor.runUntilIdle();
  EXPECT_FALSE(state().mutationError);
  EXPECT_FALSE(state().mutationInProgress);
  executor.advance(200ms);
  ASSERT_EQ(service.loads.size(), 2u);
  EXPECT_EQ(service.loads[1], dayOf(1));
  service.answerLoad(std::vector{noon});
  executor.runUntilIdle();
  EXPECT_EQ(state().timers, std::vector{noon});
}

TEST_F(CalendarLaneTest, InvalidOrUnchangedDraftsAreNeverSent) {
  loadToday();
  lane.save(morning, dayOf(0));
  executor.runUntilIdle();
  EXPECT_TRUE(service.saves.empty());

  update([&](CalendarLaneState& state) { state.writeDraft(TimerEntryInterval{at(8), at(8)}); });
  lane.save(morning, dayOf(0));
  executor.runUntilIdle();
  EXPECT_TRUE(service.saves.empty());
  EXPECT_EQ(state().mutationError, "End must be after start.");
  EXPECT_EQ(state().timerDraft, (TimerEntryInterval{at(8), at(8)}));
}

TEST_F(CalendarLaneTest, DeletionsRemoveTheEntryOrKeepTheSelectionWithTheSentence) {
  loadToday();
  lane.deleteSelection(std::nullopt, morning, dayOf(0));
  executor.runUntilIdle();
  HeldCalendarSource::take(service.heldDeletions)
      ->fail(std::make_exception_ptr(TallyvaneAPIError::http(404, "ENTRY_NOT_FOUND")));
  executor.runUntilIdle();
  EXPECT_EQ(state().mutationError, "This entry is no longer available. Reload this day.");
  EXPECT_EQ(state().selectedTimerID, "A");
  EXPECT_EQ(service.loads.size(), 1u);

  lane.deleteSelection(std::nullopt, morning, dayOf(0));
  executor.runUntilIdle();
  HeldCalendarSource::take(service.heldDeletions)->answer(true);
  executor.runUntilIdle();
  EXPECT_TRUE(state().timers.empty());
  EXPECT_FALSE(state().selectedTimerID);
  EXPECT_FALSE(state().mutationError);
  EXPECT_EQ(state().timerRevision, 4);

  // Deleting activity clears the selection and leaves the entries.
  show(0);
  service.answerLoad(std::vector{noon});
  executor.runUntilIdle();
  const Uuid id = numberedUuid(7);
  const ActivitySession session = ActivitySession::group(
      {ActivityEpisode::make(id, {{id, at(9), at(9.5)}}, ActivityEpisodeState::complete)}, dayOf(0), 1200,
      120)[0];
  update([&](CalendarLaneState& state) { state.selectedID = id; });
  lane.deleteSelection(session, std::nullopt, dayOf(0));
  executor.runUntilIdle();
  ASSERT_EQ(service.deletions.back(), id.string());
  HeldCalendarSource::take(service.heldDeletions)->answer(true);
  executor.runUntilIdle();
  EXPECT_FALSE(state().selectedID);
  EXPECT_EQ(state().timers, std::vector{noon});
}

TEST_F(CalendarLaneTest, EscapeMidDragSavesNothingAndTheNextDragWorks) {
  loadToday();
  lane.dragMoved(morning, Edge::end, dayOf(0), 320, 80);  // 15 minutes later
  EXPECT_EQ(state().timerDraft, (TimerEntryInterval{at(8), at(8.75)}));
  update([](CalendarLaneState& state) { state.closeInspector(); });
  EXPECT_EQ(state().timerDraft, morning.interval());
  EXPECT_FALSE(state().timerPreview);
  EXPECT_EQ(state().selectedTimerID, "A");
  lane.dragMoved(morning, Edge::end, dayOf(0), 320, 160);
  EXPECT_EQ(state().timerDraft, morning.interval());
  lane.dragReleased(dayOf(0));
  executor.runUntilIdle();
  EXPECT_TRUE(service.saves.empty());

  lane.dragMoved(morning, Edge::start, dayOf(0), 320, -80);
  lane.dragReleased(dayOf(0));
  executor.runUntilIdle();
  EXPECT_EQ(service.saves, std::vector{(TimerEntryInterval{at(7.75), at(8.5)})});
}

TEST_F(CalendarLaneTest, ALostGrabEndsTheDragAndTheLaneLoadsAgain) {
  loadToday();
  lane.dragMoved(morning, Edge::end, dayOf(0), 320, 80);
  executor.advance(5min);
  EXPECT_EQ(service.loads.size(), 1u);
  lane.dragLost();
  EXPECT_FALSE(state().busy());
  EXPECT_EQ(state().timerDraft, morning.interval());
  executor.advance(200ms);
  EXPECT_EQ(service.loads.size(), 2u);
  // Clicks act again.
  update([&](CalendarLaneState& state) { state.clickTimer(morning); });
  EXPECT_FALSE(state().selectedTimerID);
}

TEST_F(CalendarLaneTest, TheAdjustActionMovesAnEdgeByAMinuteAndSaves) {
  loadToday();
  lane.adjust(morning, Edge::end, dayOf(0), 60);
  executor.runUntilIdle();
  EXPECT_EQ(service.saves, std::vector{(TimerEntryInterval{at(8), at(8.5) + 60})});
  lane.adjust(running("R", at(8.6)), Edge::end, dayOf(0), 60);
  executor.runUntilIdle();
  EXPECT_EQ(service.saves.size(), 1u);
}

}  // namespace
}  // namespace tallyvane
