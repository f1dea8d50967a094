#include "timers/TimerDate.h"

#include <optional>

#include "foundation/Iso8601.h"

namespace tallyvane::TimerDate {

Date decode(const Json& value) {
  // Iso8601::parse takes the text with and without fractional seconds.
  if (const std::optional<Date> date = Iso8601::parse(StrictJson::asString(value))) {
    return *date;
  }
  throw JsonFormatError("expected an ISO 8601 date");
}

}  // namespace tallyvane::TimerDate
