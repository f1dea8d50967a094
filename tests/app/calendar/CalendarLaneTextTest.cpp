#include "app/calendar/CalendarLaneText.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Cancelled.h"

namespace tallyvane {
namespace {

template <class E>
std::exception_ptr error(E e) {
  return std::make_exception_ptr(std::move(e));
}

TEST(CalendarLaneTextTest, ActionMessagesFollowTheServiceCodeExactly) {
  const std::string general = "Couldn\u2019t save your change. Try again.";
  const struct {
    std::exception_ptr error;
    std::string sentence;
  } cases[] = {
      {error(TallyvaneAPIError::http(409, "TIME_OVERLAP")),
       "This time overlaps another entry. Review the times and try again."},
      {error(TallyvaneAPIError::http(400, "FUTURE_INTERVAL")), "End cannot be in the future."},
      {error(TallyvaneAPIError::http(409, "ENTRY_NOT_COMPLETED")),
       "Only completed entries can be edited or deleted."},
      {error(TallyvaneAPIError::http(500, "ENTRY_NOT_FOUND")),
       "This entry is no longer available. Reload this day."},
      {error(TallyvaneAPIError::http(409, "ENTRY_CHANGED")),
       "This entry changed elsewhere. Review the latest times and try again."},
      {error(TallyvaneAPIError::http(409, "entry_changed")),
       TallyvaneAPIError::http(409, "entry_changed").userText()},
      {error(TallyvaneAPIError::missingToken()), "Sign in to Tallyvane to use timers and Auto Track."},
      {error(Cancelled()), general},
      {error(std::runtime_error("disk")), general},
      {nullptr, general},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalendarLaneText::actionMessage(c.error), c.sentence);
  }
}

TEST(CalendarLaneTextTest, TheDeletionAlertNamesWhatGoesAndSaysThisComputer) {
  EXPECT_EQ(CalendarLaneText::deletionTitle(true), "Delete time entry?");
  EXPECT_EQ(CalendarLaneText::deletionTitle(false), "Delete activity?");
  EXPECT_EQ(CalendarLaneText::timeEntryDeletionMessage("Website", "Acme", "Jan 5, 2026, 8:00 AM"),
            "Website \u00B7 Acme\nJan 5, 2026, 8:00 AM");
  EXPECT_EQ(
      CalendarLaneText::activityDeletionMessage("Review", "9:05 \u2013 10:30 AM"),
      "Review\n9:05 \u2013 10:30 AM\nThis also deletes the activity from Tallyvane when this computer next "
      "syncs.");
}

TEST(CalendarLaneTextTest, BlocksAndHandlesDescribeThemselves) {
  EXPECT_EQ(CalendarLaneText::durationLine(true, "12 min"), "Running \u00B7 12 min");
  EXPECT_EQ(CalendarLaneText::durationLine(false, "12 min"), "12 min");
  EXPECT_EQ(CalendarLaneText::blockHelp("Website", "Acme", "8:00 \u2013 8:12 AM", "12 min"),
            "Website \u00B7 Acme \u00B7 8:00 \u2013 8:12 AM \u00B7 12 min");
  EXPECT_EQ(CalendarLaneText::blockAccessibleName("Website", "Acme", "8:00 \u2013 8:12 AM", "12 min", true),
            "Timer, Website, Acme, 8:00 \u2013 8:12 AM, 12 min, running");
  EXPECT_EQ(CalendarLaneText::handleHelp(TimerEntryEditBounds::Edge::start), "Drag to adjust start time");
  EXPECT_EQ(CalendarLaneText::handleAccessibleName(TimerEntryEditBounds::Edge::end, "Website"),
            "Adjust end time for Website");
}

}  // namespace
}  // namespace tallyvane
