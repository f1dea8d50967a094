#pragma once

#include <cstdint>
#include <optional>

#include "foundation/Seconds.h"

namespace tallyvane {

// An exponential back-off: `base` seconds doubled `exponent` times, at most `cap`, and never
// shorter than a server's Retry-After (taken only when finite and not negative, and counted up
// to `retryAfterCap`, which is never beyond the longest wait the program schedules).
struct Backoff {
  double base;
  double cap;
  double retryAfterCap = Seconds::longestWait;

  double delay(std::int64_t exponent, std::optional<double> retryAfter = std::nullopt) const;

  bool operator==(const Backoff&) const = default;
};

}  // namespace tallyvane
