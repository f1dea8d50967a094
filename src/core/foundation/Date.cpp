#include "foundation/Date.h"

#include <algorithm>
#include <cmath>

namespace tallyvane {

Date Date::fromSystemClock(std::chrono::system_clock::time_point instant) {
  const auto sinceEpoch = std::chrono::duration<double>(instant.time_since_epoch());
  return fromUnix(sinceEpoch.count());
}

Date Date::now() {
  return fromSystemClock(std::chrono::system_clock::now());
}

std::chrono::system_clock::time_point Date::toSystemClock() const {
  const auto sinceEpoch = std::chrono::duration<double>(unixSeconds());
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

Date Date::adding(double seconds) const {
  if (std::isnan(seconds)) {
    return *this;
  }
  const double sum = seconds_ + seconds;
  return Date(std::clamp(sum, distantPast().seconds_, distantFuture().seconds_));
}

}  // namespace tallyvane
