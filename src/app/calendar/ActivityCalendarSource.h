#pragma once

#include "app/calendar/CalendarSource.h"

namespace tallyvane {

class ActivityController;

// The calendar's source over the Auto Track controller: its published lists and revision, and
// its time-entry and activity operations.
class ActivityCalendarSource final : public CalendarSource {
  Q_OBJECT

 public:
  explicit ActivityCalendarSource(ActivityController& controller, QObject* parent = nullptr);

  const Observations& observations() const override;
  const Episodes& episodes() const override;
  const Projects& projects() const override;
  std::int64_t revision() const override;
  std::string status() const override;
  std::optional<std::string> workspace() const override;

  rt::Task<std::optional<std::vector<TimerEntry>>> loadTimers(DateInterval interval) override;
  rt::Task<TimerEntry> saveTimer(TimerEntry entry, TimerEntryInterval interval,
                                 std::optional<std::string> workspace) override;
  rt::Task<> deleteTimer(TimerEntry entry, std::optional<std::string> workspace) override;
  rt::Task<> deleteActivity(ActivitySession session, std::optional<std::string> workspace) override;

 private:
  ActivityController& controller_;
};

}  // namespace tallyvane
