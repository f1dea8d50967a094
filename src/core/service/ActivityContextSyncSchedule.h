#pragma once

#include <cstdint>
#include <exception>

#include "foundation/Date.h"

namespace tallyvane {

// When the workspace's activity context (its projects) is read next. A new schedule is due at
// once; a success waits 5 minutes, or less after a wake; failures back off like the other
// availability waits, and any other failure waits 5 minutes.
class ActivityContextSyncSchedule {
 public:
  static constexpr double refreshInterval = 300;
  // After a wake, a success at least this old makes the context due early.
  static constexpr double minimumAgeAfterWake = 15;
  static constexpr std::int64_t maximumFailures = 7;

  ActivityContextSyncSchedule() = default;

  Date nextAttempt() const { return nextAttempt_; }
  std::int64_t failures() const { return failures_; }

  bool isDue(Date now, bool afterWake) const;
  void succeeded(Date now);
  void failed(const std::exception& error, Date now);

  bool operator==(const ActivityContextSyncSchedule&) const = default;

 private:
  Date nextAttempt_ = Date::distantPast();
  std::int64_t failures_ = 0;
  Date lastSuccess_ = Date::distantPast();
};

}  // namespace tallyvane
