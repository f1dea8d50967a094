#include "app/calendar/TimeEntryInspectorModel.h"

#include <gtest/gtest.h>

#include "LaneFixture.h"

namespace tallyvane {
namespace {

using namespace testing;
using Mode = TimeEntryInspectorModel::Mode;

const DateInterval inspectedDay = dayOf(0);

TEST(TimeEntryInspectorModelTest, ModeMessageAndControlsFollowTheInputs) {
  // 08:00:20.250-08:30:00 between neighbours ending 07:30 and starting 09:00.
  const TimerEntry entry = completed("A", at(8) + 20.25, at(8.5));
  const TimerEntryEditBounds bounds(
      entry, {completed("P", at(7), at(7.5)), entry, completed("N", at(9), at(10))}, inspectedDay, at(12));
  // The stored times already break bounds that a later neighbour narrowed.
  const TimerEntryEditBounds narrowed(entry, {completed("N", at(8.25), at(10))}, inspectedDay, at(12));
  const TimerEntryInterval own = *entry.interval();
  const TimerEntryInterval later{at(8) + 20.25, at(8.75)};
  const TimerEntryInterval tooLate{at(8) + 20.25, at(9.5)};
  const std::string overlap = "This time overlaps another entry. Review the times and try again.";
  const std::string pastNext = "End cannot extend past the next entry, this day, or the current time.";
  struct Case {
    const char* name;
    TimerEntry entry;
    TimerEntryEditBounds bounds;
    std::optional<TimerEntryInterval> draft;
    bool busy;
    std::optional<std::string> error;
    Mode mode;
    std::optional<std::string> message;
    bool save;
    bool cancel;
    bool controls;
  };
  const Case cases[] = {
      {"unchanged", entry, bounds, own, false, {}, Mode::edit, {}, false, false, true},
      {"unchanged beyond narrowed bounds",
       entry,
       narrowed,
       own,
       false,
       {},
       Mode::edit,
       {},
       false,
       false,
       true},
      {"changed and valid", entry, bounds, later, false, {}, Mode::edit, {}, true, true, true},
      {"changed past the next entry",
       entry,
       bounds,
       tooLate,
       false,
       {},
       Mode::edit,
       pastNext,
       false,
       true,
       true},
      {"host error on an unchanged draft", entry, bounds, own, false, overlap, Mode::edit, overlap, false,
       false, true},
      {"host error wins over validation", entry, bounds, tooLate, false, overlap, Mode::edit, overlap, false,
       true, true},
      {"busy", entry, bounds, later, true, {}, Mode::edit, {}, false, false, false},
      {"no draft", entry, bounds, {}, false, {}, Mode::readOnly, {}, false, true, true},
      {"running", running("R", at(8)), bounds, {}, false, {}, Mode::readOnly, {}, false, false, true},
  };
  for (const Case& c : cases) {
    const TimeEntryInspectorModel model{c.entry, c.bounds, c.draft, c.busy, c.error};
    EXPECT_EQ(model.mode(), c.mode) << c.name;
    EXPECT_EQ(model.message(), c.message) << c.name;
    EXPECT_EQ(model.saveEnabled(), c.save) << c.name;
    EXPECT_EQ(model.cancelEnabled(), c.cancel) << c.name;
    EXPECT_EQ(model.controlsEnabled(), c.controls) << c.name;
  }
}

TEST(TimeEntryInspectorModelTest, PickerRangesFollowTheDraftAndAWriteKeepsTheOtherEdge) {
  const TimerEntry entry = completed("A", at(8) + 20.25, at(8.5) + 40.75);
  const TimerEntryEditBounds bounds(entry, {}, inspectedDay, at(12));
  TimeEntryInspectorModel model{entry, bounds, entry.interval(), false, {}};
  EXPECT_EQ(model.startRange(), (TimeEntryInspectorModel::Range{at(0), at(8.5) + 39.75}));
  EXPECT_EQ(model.endRange(), (TimeEntryInspectorModel::Range{at(8) + 21.25, at(12)}));

  // A new start minute: the end keeps its fraction of a second, and back again means unchanged.
  model.draft = TimeEntryInspectorModel::withStart(model.draft, at(7.5));
  EXPECT_EQ(model.draft, (TimerEntryInterval{at(7.5), at(8.5) + 40.75}));
  EXPECT_EQ(model.endRange()->minimum, at(7.5) + 1);
  model.draft = TimeEntryInspectorModel::withStart(model.draft, at(8) + 20.25);
  EXPECT_FALSE(model.changed());

  // Ranges never leave the bounds, shrinking to a single instant.
  const TimerEntryEditBounds tight(entry, {completed("N", at(8.5) + 40.75, at(9))}, inspectedDay, at(12));
  const TimeEntryInspectorModel pinned{
      entry, tight, TimerEntryInterval{at(8.5) + 45, at(8.5) + 45}, false, {}};
  EXPECT_EQ(pinned.endRange(), (TimeEntryInspectorModel::Range{at(8.5) + 40.75, at(8.5) + 40.75}));
  const TimeEntryInspectorModel early{entry, bounds, TimerEntryInterval{at(0), at(0)}, false, {}};
  EXPECT_EQ(early.startRange(), (TimeEntryInspectorModel::Range{at(0), at(0)}));

  EXPECT_FALSE(TimeEntryInspectorModel::withEnd(std::nullopt, at(9)));
}

}  // namespace
}  // namespace tallyvane
