#pragma once

#include <QFrame>

#include <optional>
#include <vector>

#include "foundation/Calendar.h"

class QAbstractButton;
class QLabel;

namespace tallyvane {

class AppearancePreference;
class CalendarModel;

// The month grid under the calendar's date button: six weeks from the locale's first weekday,
// paging by month, arrow keys moving a focused day across weeks and months, Escape to dismiss,
// "Today", and a click on any day (a dimmed one of a neighbouring month too) to show it. Picking
// shows the day in the calendar and dismisses the picker. Made afresh each time it opens.
class ActivityMonthPicker final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int pickerWidth = 290;

  ActivityMonthPicker(CalendarModel& model, const AppearancePreference& preference,
                      QWidget* parent = nullptr);

  // Opens a picker as a popup under `anchor`; it deletes itself when dismissed.
  static ActivityMonthPicker* popUp(CalendarModel& model, const AppearancePreference& preference,
                                    QWidget& anchor);

  // A day of the shown month.
  Calendar::Day month() const { return month_; }
  const std::vector<Calendar::Day>& days() const { return days_; }
  const std::optional<Calendar::Day>& focusedDay() const { return focusedDay_; }
  QAbstractButton* cell(Calendar::Day day) const;
  QAbstractButton& previousButton() const { return *previous_; }
  QAbstractButton& nextButton() const { return *next_; }
  QAbstractButton& todayButton() const { return *today_; }
  QLabel& title() const { return *title_; }

  void moveMonth(int offset);
  // An arrow key on the focused day: up -7, down +7, left -1, right +1 days.
  void moveFocus(int days);
  void pick(Calendar::Day day);
  void pickToday();
  void dismiss();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void showMonth(Calendar::Day month);
  void focusCell();

  CalendarModel& model_;
  const AppearancePreference& preference_;
  Calendar::Day month_;
  std::optional<Calendar::Day> focusedDay_;
  std::vector<Calendar::Day> days_;
  std::vector<QAbstractButton*> cells_;
  QAbstractButton* previous_;
  QAbstractButton* next_;
  QAbstractButton* today_;
  QLabel* title_;
  bool dismissed_ = false;
};

}  // namespace tallyvane
