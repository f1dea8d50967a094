#include "activity/DayCalendarLayout.h"

#include <cmath>

namespace tallyvane::DayCalendarLayout {

double sanitizedLength(double seconds) {
  return std::isfinite(seconds) && seconds >= 0 ? seconds : 0;
}

}  // namespace tallyvane::DayCalendarLayout
