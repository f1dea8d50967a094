#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Date.h"

namespace tallyvane::Iso8601 {

// "2024-03-31T01:02:03.456Z": UTC, three fractional digits (floored, never rounded up into the
// next second), and "Z". The one form every date sent to the service takes. A date read from
// three-digit text writes back the same text even where its double lies a hair below the decimal
// value. Dates beyond the distant past and future write as those ends.
std::string format(Date date);

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)" strictly: every field present, in
// range (years 0000-9999, no leap seconds), and nothing before or after. Any other text gives
// nothing.
std::optional<Date> parse(std::string_view text);

}  // namespace tallyvane::Iso8601
