#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// Server-sent events reduced to event names: feed it the body's lines without their terminators;
// an empty line dispatches the pending event when a "data" line was seen ("message" when no
// "event" line named it). Comments (":...") and other fields are skipped; data is not kept.
struct EventStreamParser {
  std::string eventName;
  bool hasData = false;

  bool operator==(const EventStreamParser&) const = default;

  std::optional<std::string> consume(std::string_view line);
};

}  // namespace tallyvane
