#pragma once

#include <QWidget>

#include <vector>

class QScrollArea;

namespace tallyvane {

class AppearancePreference;
class CalendarModel;
class CalendarLaneHeader;
class CategoryPill;

// The row above the timeline that names its two columns and gives the day's totals: "Timers" with
// the lane's total over the lane's column, then "Auto Track" with the tracked time and one chip per
// category (most seconds first) in a row that scrolls sideways without a scroll bar. Its columns
// line up with the timeline's: the gutter, the lane's width, the gap.
class CalendarSummaryBar final : public QWidget {
  Q_OBJECT

 public:
  CalendarSummaryBar(CalendarModel& model, const AppearancePreference& preference, QWidget* parent = nullptr);

  CalendarLaneHeader& timersHeader() const { return *timers_; }
  CalendarLaneHeader& autoTrackHeader() const { return *autoTrack_; }
  QScrollArea& chipsArea() const { return *scroll_; }
  const std::vector<CategoryPill*>& chips() const { return chips_; }

  // Reads the day's model and the lane again.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CalendarModel& model_;
  const AppearancePreference& preference_;
  CalendarLaneHeader* timers_;
  QScrollArea* scroll_;
  QWidget* row_;
  CalendarLaneHeader* autoTrack_;
  std::vector<CategoryPill*> chips_;
};

}  // namespace tallyvane
