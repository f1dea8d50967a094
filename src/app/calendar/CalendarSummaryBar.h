#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/style/ActivityAppearance.h"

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

  // Reads the day's model and the lane again, and changes the row only where what it shows
  // changed (most changes of the calendar's state, a zoom or a selection, change nothing here).
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes the sideways scroll as high as the row it holds.
  void fitRow();

  CalendarModel& model_;
  const AppearancePreference& preference_;
  CalendarLaneHeader* timers_;
  QScrollArea* scroll_;
  QWidget* row_;
  CalendarLaneHeader* autoTrack_;
  std::vector<CategoryPill*> chips_;

  // What the row shows, worked out from the model: the texts and the colours they are drawn in.
  struct Shown {
    ActivityAppearance appearance;
    std::optional<std::string> timers;
    bool unavailable = false;
    std::optional<std::string> tracked;
    std::vector<std::pair<std::string, std::string>> chips;  // category, duration
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> shown_;
};

}  // namespace tallyvane
