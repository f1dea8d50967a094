#pragma once

#include "foundation/Date.h"
#include "foundation/StrictJson.h"

namespace tallyvane {

// The date rule of every timer, time-entry and summary answer.
namespace TimerDate {

// A JSON string holding ISO 8601 date-time text with or without fractional seconds. Throws
// JsonFormatError.
Date decode(const Json& value);

}  // namespace TimerDate
}  // namespace tallyvane
