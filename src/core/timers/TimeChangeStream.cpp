#include "timers/TimeChangeStream.h"

namespace tallyvane {

std::optional<TimeChange> TimeChangeStream::next(std::stop_token stop) {
  while (std::optional<std::string> line = lines_.next(stop)) {
    const std::optional<std::string> name = parser_.consume(*line);
    if (name == "ready") {
      return TimeChange::ready;
    }
    if (name == "change") {
      return TimeChange::changed;
    }
  }
  return std::nullopt;
}

}  // namespace tallyvane
