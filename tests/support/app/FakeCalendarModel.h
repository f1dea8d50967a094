#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/calendar/CalendarModel.h"

namespace tallyvane::testing {

// The calendar's model for widget tests, at a fixed instant, on a day without activity: every
// transition applies and emits `stateChanged` as the controller's do, and so do the shown day and
// the scale; the lane's loads, saves, deletions and drags do nothing, and `later` work waits for
// runLater().
class FakeCalendarModel final : public CalendarModel {
 public:
  FakeCalendarModel(CalendarText text, Date now);

  void runLater();

  const CalendarState& state() const override { return state_; }
  const CalendarText& text() const override { return text_; }
  Date now() const override { return now_; }
  const ActivityDay& day() override;
  std::string status() const override { return "Active"; }

  void showDay(Date instant) override;
  void moveDay(int offset) override;
  void showToday() override;
  bool setPointsPerHour(double pointsPerHour) override;
  void setShown(bool) override {}
  void deleteSelection(std::optional<ActivitySession>, std::optional<TimerEntry>,
                       const DateInterval&) override {}
  void dragMoved(const TimerEntry&, TimerEntryEditBounds::Edge, const DateInterval&, double,
                 double) override {}
  void dragReleased(const DateInterval&) override {}
  void dragLost() override {}
  void adjust(const TimerEntry&, TimerEntryEditBounds::Edge, const DateInterval&, double) override {}
  void saveTimer(const TimerEntry&, const DateInterval&) override {}
  void later(std::function<void()> action) override { later_.push_back(std::move(action)); }
  void change(const std::function<void(CalendarState&)>& transition,
              std::source_location where = std::source_location::current()) override;

 private:
  CalendarText text_;
  Date now_;
  CalendarState state_;
  std::optional<ActivityDay> day_;
  std::vector<std::function<void()>> later_;
};

}  // namespace tallyvane::testing
