#include "service/ActivityContextSyncSchedule.h"

#include <algorithm>

#include "service/ActivitySyncRetryPolicy.h"

namespace tallyvane {

bool ActivityContextSyncSchedule::isDue(Date now, bool afterWake) const {
  if (now >= nextAttempt_) {
    return true;
  }
  return afterWake && failures_ == 0 && now - lastSuccess_ >= minimumAgeAfterWake;
}

void ActivityContextSyncSchedule::succeeded(Date now) {
  failures_ = 0;
  lastSuccess_ = now;
  nextAttempt_ = now + refreshInterval;
}

void ActivityContextSyncSchedule::failed(const std::exception& error, Date now) {
  failures_ = std::min(failures_ + 1, maximumFailures);
  nextAttempt_ = now + ActivitySyncRetryPolicy::availabilityDelay(error, failures_).value_or(refreshInterval);
}

}  // namespace tallyvane
