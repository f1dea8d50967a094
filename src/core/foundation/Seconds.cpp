#include "foundation/Seconds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tallyvane::Seconds {

double clampedWait(double seconds) {
  if (std::isnan(seconds)) {
    return 0;
  }
  return std::clamp(seconds, 0.0, longestWait);
}

std::chrono::nanoseconds waitDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(clampedWait(seconds)));
}

std::int64_t whole(double seconds) {
  // 2^63 is exactly representable; -2^63 is the smallest 64-bit integer itself.
  constexpr double limit = 9223372036854775808.0;
  if (std::isnan(seconds)) {
    return 0;
  }
  if (seconds >= limit) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (seconds <= -limit) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(std::trunc(seconds));
}

}  // namespace tallyvane::Seconds
