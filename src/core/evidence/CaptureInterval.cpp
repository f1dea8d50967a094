#include "evidence/CaptureInterval.h"

namespace tallyvane::CaptureInterval {

std::optional<Observation> closed(const std::optional<Observation>& observation, Date now) {
  if (!observation) {
    return std::nullopt;
  }
  Observation result = *observation;
  result.end = max(result.start, min(result.start + maximumDuration, now));
  return result;
}

}  // namespace tallyvane::CaptureInterval
