#include "evidence/InputActivity.h"

#include <cmath>

namespace tallyvane::InputActivity {

std::optional<double> secondsSinceLastInput(const Query& query) {
  const double seconds = query(combinedSessionState, anyInputEventType);
  if (!std::isfinite(seconds) || seconds < 0) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace tallyvane::InputActivity
