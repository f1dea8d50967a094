#include "app/calendar/ActivityMonthPicker.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <memory>

#include "CalendarFixtures.h"
#include "app/calendar/MonthGrid.h"
#include "app/style/AppearancePreference.h"
#include "support/app/FakeCalendarModel.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::local;
using testing::plain;
using Day = Calendar::Day;

TEST(MonthGridTest, SixWeeksFromTheFirstWeekday) {
  const struct {
    const char* name;
    Day month;
    int firstWeekday;
    Day first;
    Day last;
  } cases[] = {
      {"a month that begins on the first weekday", {2026, 3, 17}, 1, {2026, 3, 1}, {2026, 4, 11}},
      {"Monday first, a month beginning on a Sunday", {2026, 3, 17}, 2, {2026, 2, 23}, {2026, 4, 5}},
      {"a 28-day February beginning on the first weekday", {2026, 2, 9}, 1, {2026, 2, 1}, {2026, 3, 14}},
      {"Monday first across a year", {2026, 1, 1}, 2, {2025, 12, 29}, {2026, 2, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Day> days = MonthGrid::days(c.month, c.firstWeekday);
    ASSERT_EQ(days.size(), 42u);
    EXPECT_EQ(days.front(), c.first);
    EXPECT_EQ(days.back(), c.last);
    EXPECT_EQ(MonthGrid::weekday(days.front()), c.firstWeekday);
  }
  EXPECT_EQ(MonthGrid::addingMonths({2026, 1, 31}, 1), (Day{2026, 2, 28}));
  EXPECT_EQ(MonthGrid::addingMonths({2024, 1, 31}, 1), (Day{2024, 2, 29}));
  EXPECT_EQ(MonthGrid::addingMonths({2026, 1, 31}, -2), (Day{2025, 11, 30}));
  EXPECT_EQ(MonthGrid::startOf(berlin(), {2026, 3, 29}), local(berlin(), 2026, 3, 29));
}

// The picker over a fake calendar model at 15:00 on Tuesday 17 March 2026 in Berlin.
class ActivityMonthPickerTest : public ::testing::Test {
 protected:
  const Date now = local(berlin(), 2026, 3, 17, 15, 0);
  FixedAppearancePreference preference;
  std::unique_ptr<testing::FakeCalendarModel> model;
  std::unique_ptr<ActivityMonthPicker> picker;

  void openPicker(const char* locale = "en_US") {
    model = std::make_unique<testing::FakeCalendarModel>(CalendarText(berlin(), locale), now);
    picker = std::make_unique<ActivityMonthPicker>(*model, preference);
    picker->setAttribute(Qt::WA_DontShowOnScreen);
    picker->show();
  }
  QString focused() const {
    const QWidget* widget = picker->focusWidget();
    return widget != nullptr ? widget->accessibleName() : QString();
  }
};

TEST_F(ActivityMonthPickerTest, OpensOnTheShownDayWithItFocused) {
  openPicker();
  EXPECT_TRUE(model->state().showingDates);
  EXPECT_EQ(plain(picker->title().text().toStdString()), "March 2026");
  EXPECT_EQ(picker->focusedDay(), (Day{2026, 3, 17}));
  EXPECT_EQ(focused(), "Tuesday, March 17, 2026");
  QAbstractButton* first = picker->cell({2026, 3, 1});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), "1");
  EXPECT_EQ(picker->width(), 290);
}

TEST_F(ActivityMonthPickerTest, WeekdayHeadersFollowTheFirstWeekday) {
  openPicker("de_DE");
  const QList<QLabel*> labels = picker->findChildren<QLabel*>();
  QStringList names;
  for (QLabel* label : labels) {
    if (label != &picker->title()) {
      names << label->text();
    }
  }
  ASSERT_EQ(names.size(), 7);
  EXPECT_EQ(names.front(), "Mo");
  EXPECT_EQ(picker->days().front(), (Day{2026, 2, 23}));
}

TEST_F(ActivityMonthPickerTest, ArrowKeysMoveTheFocusAcrossWeeksAndMonths) {
  openPicker();
  const Day lastShown = picker->days().back();  // 11 April
  QTest::keyClick(picker->focusWidget(), Qt::Key_Down);
  EXPECT_EQ(picker->focusedDay(), (Day{2026, 3, 24}));
  // Onto a dimmed day of April that the grid still shows: the month stays.
  for (int i = 0; i < 15; ++i) {
    QTest::keyClick(picker->focusWidget(), Qt::Key_Right);
  }
  EXPECT_EQ(picker->focusedDay(), (Day{2026, 4, 8}));
  EXPECT_EQ(picker->month().month, 3u);
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(picker->focusWidget(), Qt::Key_Right);
  }
  EXPECT_EQ(picker->focusedDay(), lastShown);
  QTest::keyClick(picker->focusWidget(), Qt::Key_Right);
  EXPECT_EQ(picker->month().month, 4u) << "past the grid: the grid shows the new day's month";
  EXPECT_EQ(focused(), "Sunday, April 12, 2026");
  QTest::keyClick(picker->focusWidget(), Qt::Key_Up);
  EXPECT_EQ(picker->focusedDay(), (Day{2026, 4, 5}));
  EXPECT_EQ(picker->month().month, 4u);
}

TEST_F(ActivityMonthPickerTest, PagingClampsToTheMonthsEndAndKeepsTheFocus) {
  openPicker();
  model->showDay(local(berlin(), 2026, 1, 31, 12));
  picker = std::make_unique<ActivityMonthPicker>(*model, preference);
  picker->nextButton().click();
  EXPECT_EQ(picker->month(), (Day{2026, 2, 28}));
  EXPECT_EQ(plain(picker->title().text().toStdString()), "February 2026");
  picker->nextButton().click();
  EXPECT_EQ(plain(picker->title().text().toStdString()), "March 2026");
  EXPECT_EQ(picker->focusedDay(), (Day{2026, 1, 31}));
  picker->previousButton().click();
  picker->previousButton().click();
  picker->previousButton().click();
  EXPECT_EQ(plain(picker->title().text().toStdString()), "December 2025");
}

TEST_F(ActivityMonthPickerTest, PickingADayOrTodayShowsItAndDismisses) {
  openPicker();
  picker->cell({2026, 4, 2})->click();
  EXPECT_EQ(model->state().day, local(berlin(), 2026, 4, 2));
  EXPECT_FALSE(model->state().showingDates);
  EXPECT_FALSE(picker->isVisible());

  picker = std::make_unique<ActivityMonthPicker>(*model, preference);
  picker->setAttribute(Qt::WA_DontShowOnScreen);
  picker->show();
  EXPECT_EQ(picker->month().month, 4u);
  picker->todayButton().click();
  EXPECT_EQ(model->state().day, now) << "today is the current instant, not its midnight";
  EXPECT_FALSE(picker->isVisible());

  picker = std::make_unique<ActivityMonthPicker>(*model, preference);
  picker->setAttribute(Qt::WA_DontShowOnScreen);
  picker->show();
  QTest::keyClick(picker->focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(model->state().showingDates);
  EXPECT_EQ(model->state().day, now) << "Escape changes nothing";
}

}  // namespace
}  // namespace tallyvane
