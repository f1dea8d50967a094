#include "timers/EventStreamParser.h"

namespace tallyvane {

std::optional<std::string> EventStreamParser::consume(std::string_view line) {
  if (line.empty()) {
    std::optional<std::string> dispatched;
    if (hasData) {
      dispatched = eventName.empty() ? "message" : eventName;
    }
    eventName.clear();
    hasData = false;
    return dispatched;
  }
  if (line.front() == ':') {
    return std::nullopt;
  }
  const std::size_t colon = line.find(':');
  const std::string_view field = line.substr(0, colon);
  std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') {
    value.remove_prefix(1);
  }
  if (field == "event") {
    eventName = std::string(value);
  } else if (field == "data") {
    hasData = true;
  }
  return std::nullopt;
}

}  // namespace tallyvane
