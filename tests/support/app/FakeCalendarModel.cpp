#include "support/app/FakeCalendarModel.h"

#include <utility>

namespace tallyvane::testing {

FakeCalendarModel::FakeCalendarModel(CalendarText text, Date now)
    : text_(std::move(text)), now_(now), state_(now) {}

void FakeCalendarModel::runLater() {
  std::vector<std::function<void()>> due = std::move(later_);
  later_.clear();
  for (const std::function<void()>& action : due) {
    action();
  }
}

const ActivityDay& FakeCalendarModel::day() {
  if (!day_ || day_->interval() != dayInterval()) {
    day_.emplace(dayInterval(), std::vector<ActivityEpisode>{}, std::vector<Observation>{},
                 std::vector<WorkProject>{});
  }
  return *day_;
}

void FakeCalendarModel::change(const std::function<void(CalendarState&)>& transition, std::source_location) {
  transition(state_);
  Q_EMIT stateChanged();
}

void FakeCalendarModel::showDay(Date instant) {
  change([this, instant](CalendarState& state) { state.showDay(instant, calendar()); });
}

void FakeCalendarModel::moveDay(int offset) {
  showDay(tallyvane::moveDay(calendar(), state_.day, offset));
}

void FakeCalendarModel::showToday() {
  showDay(now_);
}

bool FakeCalendarModel::setPointsPerHour(double pointsPerHour) {
  const std::optional<double> next = state_.zoomed(pointsPerHour - state_.pointsPerHour);
  if (next) {
    change([&next](CalendarState& state) { state.pointsPerHour = *next; });
  }
  return next.has_value();
}

}  // namespace tallyvane::testing
