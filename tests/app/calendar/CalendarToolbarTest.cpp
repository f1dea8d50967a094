#include "app/calendar/CalendarToolbar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>

#include <cmath>
#include <limits>

#include "CalendarViewFixture.h"
#include "app/calendar/CalendarLaneHeader.h"
#include "app/calendar/CalendarSummaryBar.h"
#include "app/calendar/CalendarZoomControls.h"
#include "app/calendar/CategoryPill.h"
#include "app/calendar/RecordingStatus.h"
#include "app/style/ActivityPalette.h"
#include "support/app/PaintCounter.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::local;

TEST(MoveDayTest, KeepsTheWallClockTimeAcrossTheClockChanges) {
  const struct {
    const char* name;
    Date from;
    int offset;
    Date to;
  } cases[] = {
      {"into the short day", local(berlin(), 2026, 3, 28, 10, 30), 1, local(berlin(), 2026, 3, 29, 10, 30)},
      {"back over the short day", local(berlin(), 2026, 3, 30, 10, 30), -2,
       local(berlin(), 2026, 3, 28, 10, 30)},
      {"into the long day", local(berlin(), 2026, 10, 24, 10, 30), 1, local(berlin(), 2026, 10, 25, 10, 30)},
      {"out of the long day", local(berlin(), 2026, 10, 25, 10, 30), 1,
       local(berlin(), 2026, 10, 26, 10, 30)},
      {"a time the short day skips", local(berlin(), 2026, 3, 28, 2, 30), 1,
       local(berlin(), 2026, 3, 29, 3, 0)},
      {"a quarter of a second kept", local(berlin(), 2026, 3, 17, 15) + 0.25, 7,
       local(berlin(), 2026, 3, 24, 15) + 0.25},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(moveDay(berlin(), c.from, c.offset), c.to) << c.name;
  }
  EXPECT_DOUBLE_EQ(local(berlin(), 2026, 3, 29, 10, 30) - local(berlin(), 2026, 3, 28, 10, 30), 23 * 3600.0);
  const Date nowhere = Date::fromUnix(std::numeric_limits<double>::infinity());
  EXPECT_EQ(moveDay(berlin(), nowhere, 1), nowhere) << "a day the calendar cannot move stays";
}

TEST(CalendarToolbarCentreTest, TheMiddleGivesWayOnlyToTheGroupsBesideIt) {
  const struct {
    int width, leading, centre, trailing, x;
  } cases[] = {
      {1000, 100, 300, 200, 350},  // the middle of the bar, whatever the groups' widths
      {600, 200, 300, 50, 212},    // pushed right of the leading group
      {600, 20, 300, 250, 38},     // pushed left of the trailing group
      {400, 100, 300, 100, 112},   // too narrow: the leading group wins
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalendarToolbar::centreX(c.width, c.leading, c.centre, c.trailing, 12), c.x) << c.width;
  }
}

class CalendarToolbarTest : public testing::CalendarViewFixture {
 protected:
  CalendarToolbar& bar() const { return view->toolbar(); }

  // The toolbar on its own, as the host window's tool bar holds it.
  void openBar(int width) {
    open();
    bar().setParent(nullptr);
    bar().setAttribute(Qt::WA_DontShowOnScreen);
    bar().resize(width, bar().sizeHint().height());
    bar().show();
  }

  void key(int keyCode) {
    QTest::keyClick(view.get(), static_cast<Qt::Key>(keyCode), Qt::ControlModifier);
    executor.runUntilIdle();
  }

  CalendarLaneHeader& timers() const { return view->summaryBar().timersHeader(); }
};

TEST_F(CalendarToolbarTest, DaysMoveByKeysAndButtonsAndTodayReturnsToTheCurrentInstant) {
  open();
  EXPECT_FALSE(bar().todayButton().isEnabled()) << "today is shown";
  key(Qt::Key_T);
  EXPECT_EQ(controller->state().day, now);

  key(Qt::Key_Right);
  EXPECT_EQ(controller->state().day, local(berlin(), 2026, 3, 18, 15));
  EXPECT_TRUE(bar().nextButton().isEnabled());
  EXPECT_TRUE(bar().todayButton().isEnabled());
  EXPECT_EQ(testing::plain(bar().dateButton().text().toStdString()), "Wednesday, Mar 18");
  EXPECT_EQ(bar().dateButton().accessibleName(), "Choose activity date, Wednesday, March 18, 2026");

  executor.advance(std::chrono::minutes(7));
  bar().todayButton().click();
  EXPECT_EQ(controller->state().day, now + 7 * 60.0) << "the current instant, not its midnight";
  EXPECT_FALSE(bar().todayButton().isEnabled());

  bar().previousButton().click();
  key(Qt::Key_Left);
  EXPECT_EQ(controller->state().day, local(berlin(), 2026, 3, 15, 15, 7));
  bar().nextButton().click();
  EXPECT_EQ(controller->state().day, local(berlin(), 2026, 3, 16, 15, 7));
}

TEST_F(CalendarToolbarTest, TheDateButtonTogglesTheMonthPicker) {
  open();
  bar().dateButton().click();
  EXPECT_TRUE(controller->state().showingDates);
  ASSERT_NE(bar().monthPicker(), nullptr);
  bar().dateButton().click();
  EXPECT_FALSE(controller->state().showingDates);
  QApplication::processEvents();
  EXPECT_EQ(bar().monthPicker(), nullptr);
}

TEST_F(CalendarToolbarTest, SettingsRunsTheHostsCommandWithoutAKeyOfItsOwn) {
  open();
  int opened = 0;
  bar().setOpenSettings([&opened] { ++opened; });
  bar().settingsButton().click();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(bar().settingsButton().shortcut().isEmpty());
  for (const QShortcut* shortcut : view->findChildren<QShortcut*>()) {
    EXPECT_NE(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_Comma)) << "Ctrl+, is the application's";
  }
  EXPECT_EQ(bar().settingsButton().toolTip(), "Settings");
}

TEST_F(CalendarToolbarTest, TheDayNavigatorSitsInTheMiddleOfTheBar) {
  for (const int width : {1800, 1500}) {
    openBar(width);
    auto* accessory = new QLabel("Workspace: Acme Design Studio");
    bar().setAccessory(accessory);
    QApplication::processEvents();
    const QRect centre = bar().centre().geometry();
    EXPECT_NEAR(centre.center().x(), width / 2, 1) << width;
    EXPECT_TRUE(accessory->isVisible());
    EXPECT_LT(accessory->mapTo(&bar(), QPoint(0, 0)).x(),
              bar().settingsButton().mapTo(&bar(), QPoint(0, 0)).x())
        << "the accessory comes before Settings, at the end";
  }
  // At its narrowest the middle stays clear of both ends.
  bar().resize(bar().sizeHint());
  QApplication::processEvents();
  EXPECT_GT(bar().centre().x(), 12);
  EXPECT_LT(bar().centre().geometry().right() + 12, view->zoomControls().mapTo(&bar(), QPoint(0, 0)).x());
}

TEST_F(CalendarToolbarTest, TheStatusDotIsTheAccentOnlyForExactlyActive) {
  open();
  const QColor muted = preference.appearance(view->palette()).muted;
  const struct {
    const char* status;
    QColor dot;
  } cases[] = {{"Active", ActivityAppearance::accent()},
               {"active", muted},
               {"Paused until you return from the screen lock", muted}};
  for (const auto& c : cases) {
    source.setStatus(c.status);
    RecordingStatus& status = bar().recordingStatus();
    EXPECT_EQ(status.dotColour(), c.dot) << c.status;
    EXPECT_EQ(status.text().text(), c.status);
    EXPECT_GE(status.sizeHint().width(), status.text().sizeHint().width()) << "shown whole";
  }
}

TEST_F(CalendarToolbarTest, ChipsFollowSecondsThenTheCategorysName) {
  setSessions({
      {1, local(berlin(), 2026, 3, 17, 8), 600, "Wireframes", "design"},
      {2, local(berlin(), 2026, 3, 17, 9), 600, "Sync tests", "development"},
      {3, local(berlin(), 2026, 3, 17, 10), 900, "Standup", "meetings"},
      {4, local(berlin(), 2026, 3, 17, 11), 300, "Reading", "unknown"},
  });
  open(QSize(520, 700));
  CalendarSummaryBar& summary = view->summaryBar();
  std::vector<std::string> labels;
  for (const CategoryPill* chip : summary.chips()) {
    labels.push_back(chip->label().text().toStdString() + " " + chip->duration()->text().toStdString());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Meetings 15 min", "Design 10 min", "Development 10 min",
                                              "Other activity 5 min"}));
  EXPECT_EQ(summary.chips().back()->dotColour(), ActivityPalette::color("unknown"));
  EXPECT_EQ(summary.autoTrackHeader().detail().text(), "40 min");
  QScrollBar* sideways = summary.chipsArea().horizontalScrollBar();
  EXPECT_GT(sideways->maximum(), 0) << "more chips than fit scroll";
  EXPECT_EQ(summary.chipsArea().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(summary.chipsArea().isAncestorOf(&summary.timersHeader())) << "Timers stays put";

  controller->showDay(local(berlin(), 2026, 3, 10, 12));
  executor.runUntilIdle();
  EXPECT_TRUE(summary.chips().empty());
  EXPECT_TRUE(summary.autoTrackHeader().detail().isHidden()) << "no tracked time on a day without blocks";
}

TEST_F(CalendarToolbarTest, TheSummaryBarRepaintsOnlyWhenWhatItShowsChanges) {
  const std::vector<testing::SessionSpec> sessions{
      {1, local(berlin(), 2026, 3, 17, 8), 600, "Wireframes", "design"},
      {2, local(berlin(), 2026, 3, 17, 9), 600, "Sync tests", "design"},
  };
  setSessions(sessions);
  // The inspector pane opens at once, so the bar keeps its width from the first selection on.
  preference.setReduceMotion(true);
  open();
  controller->clickCard(controller->day().blocks().front().id());
  executor.runUntilIdle();
  QApplication::processEvents();
  CalendarSummaryBar& summary = view->summaryBar();
  PaintCounter paints;
  summary.installEventFilter(&paints);

  view->zoom(80);
  controller->clickCard(controller->day().blocks().back().id());
  executor.runUntilIdle();
  QApplication::processEvents();
  EXPECT_EQ(paints.count, 0) << "a zoom and a selection leave the day's totals as they were";

  setSessions({sessions.front(), {2, local(berlin(), 2026, 3, 17, 9), 900, "Standup", "meetings"}});
  QApplication::processEvents();
  EXPECT_GT(paints.count, 0);
  ASSERT_EQ(summary.chips().size(), 2U);
  EXPECT_EQ(summary.chips().front()->duration()->text(), "15 min");
  EXPECT_EQ(summary.autoTrackHeader().detail().text(), "25 min");
}

TEST_F(CalendarToolbarTest, TheTimersHeaderHelpsOnlyWhileTheLaneIsUnavailable) {
  open();
  EXPECT_TRUE(timers().toolTip().isEmpty()) << "loading";
  ASSERT_EQ(source.loadCalls.size(), 1U);
  source.loadCalls.back().held->answer(std::nullopt);
  executor.runUntilIdle();
  ASSERT_EQ(controller->lane().timerLane, TimerLaneState::unavailable);
  EXPECT_EQ(timers().detail().text(), "Unavailable");
  EXPECT_TRUE(
      timers().toolTip().contains("Timers couldn't load. If this continues, sign in to Tallyvane again."));
  executor.advance(std::chrono::minutes(1));
  ASSERT_GE(source.loadCalls.size(), 2U);
  source.loadCalls.back().held->answer(std::vector<TimerEntry>{});
  executor.runUntilIdle();
  EXPECT_EQ(controller->lane().timerLane, TimerLaneState::loaded);
  EXPECT_EQ(timers().detail().text(), "None");
  EXPECT_TRUE(timers().toolTip().isEmpty());
}

}  // namespace
}  // namespace tallyvane
