// Dates from outside: Retry-After values (seconds or HTTP dates) and ISO 8601 date-times. A date
// that reads must write back to text that reads as the same instant to the millisecond.
#include <cmath>

#include "FuzzInput.h"
#include "activity/RetryPolicy.h"
#include "foundation/Iso8601.h"

using namespace tallyvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::text(data, size);
  const Date now(788918400);
  if (const auto wait = RetryPolicy::retryAfter(input, now)) {
    fuzz::require(*wait >= 0 && !std::isnan(*wait));
  }
  if (const auto date = Iso8601::parse(input)) {
    const auto again = Iso8601::parse(Iso8601::format(*date));
    fuzz::require(again.has_value());
    fuzz::require(Iso8601::format(*again) == Iso8601::format(*date));
  }
  return 0;
}
