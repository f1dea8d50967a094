#include "foundation/Date.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tallyvane {

namespace {

using Clock = std::chrono::system_clock;

// Whole seconds since 1970 that the system clock can hold, leaving room for the fraction.
constexpr double clockLimitSeconds() {
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::max()).count()) -
         1;
}

}  // namespace

Date Date::fromSystemClock(Clock::time_point instant) {
  // Whole seconds and the remainder separately, so the double keeps every representable digit.
  const auto whole = std::chrono::floor<std::chrono::seconds>(instant);
  const auto rest = instant - whole;
  const double wholeSinceReference =
      static_cast<double>(whole.time_since_epoch().count()) - unixReferenceOffset;
  return Date(wholeSinceReference + std::chrono::duration<double>(rest).count());
}

Date Date::now() {
  return fromSystemClock(Clock::now());
}

Clock::time_point Date::toSystemClock() const {
  // The system clock spans only a few hundred years: dates beyond it clamp to its ends.
  const double unix = unixSeconds();
  if (std::isnan(unix)) {
    return Clock::time_point();
  }
  const double limit = clockLimitSeconds();
  if (unix >= limit || unix <= -limit) {
    return Clock::time_point(std::chrono::seconds(static_cast<std::int64_t>(unix < 0 ? -limit : limit)));
  }
  const double whole = std::floor(unix);
  const double fraction = unix - whole;
  const auto wholePart = std::chrono::seconds(static_cast<std::int64_t>(whole));
  const auto fractionPart = std::chrono::round<Clock::duration>(std::chrono::duration<double>(fraction));
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(wholePart) + fractionPart);
}

Date Date::adding(double seconds) const {
  if (std::isnan(seconds)) {
    return *this;
  }
  const double sum = seconds_ + seconds;
  return Date(std::clamp(sum, distantPast().seconds_, distantFuture().seconds_));
}

}  // namespace tallyvane
