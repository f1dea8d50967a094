#include "foundation/Backoff.h"

#include <algorithm>
#include <cmath>

namespace tallyvane {

double Backoff::delay(std::int64_t exponent, std::optional<double> retryAfter) const {
  // Far beyond any cap, and within what ldexp takes without overflowing its argument.
  const auto doublings = static_cast<int>(std::clamp<std::int64_t>(exponent, -1024, 1024));
  const double computed = std::min(std::ldexp(base, doublings), cap);
  if (retryAfter && std::isfinite(*retryAfter) && *retryAfter >= 0) {
    return std::max(computed, std::min({*retryAfter, retryAfterCap, Seconds::longestWait}));
  }
  return computed;
}

}  // namespace tallyvane
