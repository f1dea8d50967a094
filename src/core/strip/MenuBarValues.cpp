#include "strip/MenuBarValues.h"

#include <cmath>
#include <limits>

namespace tallyvane {

std::int64_t MenuBarValues::elapsedBetween(Date start, Date at) {
  const double seconds = at - start;
  if (!(seconds > 0)) {
    return 0;
  }
  // 2^63 is exactly representable; anything at or above it does not fit.
  constexpr double limit = 9223372036854775808.0;
  if (seconds >= limit) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return static_cast<std::int64_t>(std::trunc(seconds));
}

}  // namespace tallyvane
