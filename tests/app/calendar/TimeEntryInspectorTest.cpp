#include "app/calendar/TimeEntryInspector.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "LaneFixture.h"

namespace tallyvane {
namespace {

using namespace testing;

const ActivityAppearance light(ActivityAppearance::ColorScheme::light);

class TimeEntryInspectorTest : public ::testing::Test {
 protected:
  TimeEntryInspectorTest() {
    inspector.resize(340, 600);
    show(entry.interval());
  }

  void show(std::optional<TimerEntryInterval> draft, bool busy = false,
            std::optional<std::string> error = {}) {
    inspector.setModel({entry, bounds, draft, busy, std::move(error)}, light);
  }

  static QDateTime picker(Date date) {
    return QDateTime::fromMSecsSinceEpoch(TimeEntryInspectorModel::milliseconds(date));
  }

  // Entries carry fractions of a second; the pickers show minutes.
  const TimerEntry entry = completed("A", at(8) + 20.25, at(8.5) + 40.75);
  const TimerEntryEditBounds bounds{entry, {completed("N", at(9), at(10))}, dayOf(0), at(12)};
  std::vector<std::optional<TimerEntryInterval>> writes;
  std::vector<std::string> calls;
  TimeEntryInspector inspector{plainFormats(),
                               {[this](std::optional<TimerEntryInterval> draft) { writes.push_back(draft); },
                                [this] { calls.push_back("save"); }, [this] { calls.push_back("cancel"); },
                                [this] { calls.push_back("delete"); }, [this] { calls.push_back("close"); }}};
};

TEST_F(TimeEntryInspectorTest, APickerWritesOnlyItsOwnEdgeAndRangesNeverWriteBack) {
  EXPECT_TRUE(inspector.editForm().isVisibleTo(&inspector));
  EXPECT_FALSE(inspector.saveButton().isEnabled());
  EXPECT_FALSE(inspector.cancelButton().isEnabled());
  EXPECT_EQ(inspector.endPicker().minimumDateTime(), picker(at(8) + 21.25));
  EXPECT_EQ(inspector.endPicker().maximumDateTime(), picker(at(9)));

  inspector.startPicker().setDateTime(picker(at(7.5)));
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], (TimerEntryInterval{at(7.5), at(8.5) + 40.75}));
  // The host stores the draft and shows it again: the End picker's range moves, nothing is written.
  show(writes[0]);
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(inspector.endPicker().minimumDateTime(), picker(at(7.5) + 1));
  EXPECT_TRUE(inspector.saveButton().isEnabled());
  EXPECT_TRUE(inspector.cancelButton().isEnabled());

  // Back to the entry's own start: the draft is the entry's own times again.
  inspector.startPicker().setDateTime(picker(entry.startedAt));
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1], entry.interval());
}

TEST_F(TimeEntryInspectorTest, ButtonsActAndABusyOrRunningEntryOffersNothing) {
  show(TimerEntryInterval{at(8), at(9.5)}, false, "End cannot be in the future.");
  EXPECT_EQ(inspector.messageLabel().text(), QStringLiteral("End cannot be in the future."));
  show(TimerEntryInterval{at(8), at(9.5)});
  EXPECT_EQ(inspector.messageLabel().text(),
            QStringLiteral("End cannot extend past the next entry, this day, or the current time."));
  EXPECT_FALSE(inspector.saveButton().isEnabled());
  show(TimerEntryInterval{at(8), at(8.75)});
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{&inspector.saveButton(), &inspector.cancelButton(),
                                               &inspector.deleteButton(), &inspector.closeButton()}) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"save", "cancel", "delete", "close"}));

  show(TimerEntryInterval{at(8), at(8.75)}, true);
  for (QWidget* control : std::initializer_list<QWidget*>{&inspector.saveButton(), &inspector.cancelButton(),
                                                          &inspector.deleteButton(), &inspector.closeButton(),
                                                          &inspector.startPicker(), &inspector.endPicker()}) {
    EXPECT_FALSE(control->isEnabled());
  }
  EXPECT_TRUE(inspector.findChild<QProgressBar*>()->isVisibleTo(&inspector));

  inspector.setModel({running("R", at(8)), bounds, std::nullopt, false, {}}, light);
  EXPECT_FALSE(inspector.editForm().isVisibleTo(&inspector));
  EXPECT_TRUE(inspector.readOnlyView().isVisibleTo(&inspector));
  EXPECT_TRUE(inspector.closeButton().isEnabled());
}

TEST_F(TimeEntryInspectorTest, AnEmptyNoteIsLeftOutAndANoteOfSpacesShown) {
  const auto noteShown = [&](std::optional<std::string> note) {
    TimerEntry noted = entry;
    noted.note = std::move(note);
    inspector.setModel({noted, bounds, noted.interval(), false, {}}, light);
    for (QLabel* label : inspector.findChildren<QLabel*>()) {
      if (label->text() == QString::fromStdString(noted.note.value_or("-")) &&
          label->isVisibleTo(&inspector)) {
        return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(noteShown(""));
  EXPECT_TRUE(noteShown("  "));
  EXPECT_TRUE(noteShown("<b>Fix</b> the header"));
}

}  // namespace
}  // namespace tallyvane
