#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace tallyvane {

class ActivityCalendarView;
class CalendarModel;

// The zoom group of the calendar's toolbar: zoom out, the scale as a percentage of the default,
// zoom in. Each press moves the scale by 80 points per hour; a button is disabled at its bound,
// and so is its key (Ctrl+- and Ctrl+=, bound by the calendar).
class CalendarZoomControls final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double step = 80;

  CalendarZoomControls(CalendarModel& model, ActivityCalendarView& calendar, QWidget* parent = nullptr);

  QToolButton& zoomOutButton() const { return *out_; }
  QToolButton& zoomInButton() const { return *in_; }
  QLabel& percentLabel() const { return *percent_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  CalendarModel& model_;
  QToolButton* out_;
  QLabel* percent_;
  QToolButton* in_;
};

}  // namespace tallyvane
