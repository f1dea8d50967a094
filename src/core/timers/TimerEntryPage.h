#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/StrictJson.h"
#include "timers/TimerEntry.h"

namespace tallyvane {

// One page of time entries in the service's order, with the cursor of the next page.
struct TimerEntryPage {
  std::vector<TimerEntry> entries;
  std::optional<std::string> nextCursor;

  bool operator==(const TimerEntryPage&) const = default;

  // Throws JsonFormatError.
  static TimerEntryPage fromJson(const Json& json);
  // A whole answer body; anything undecodable is TallyvaneAPIError::invalidResponse().
  static TimerEntryPage decode(std::string_view body);
};

}  // namespace tallyvane
