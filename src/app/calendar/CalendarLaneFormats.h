#pragma once

#include <functional>
#include <string>

#include "foundation/Date.h"

namespace tallyvane {

// The locale's texts the lane and the time-entry inspector show, handed in by the calendar.
struct CalendarLaneFormats {
  // The calendar's duration: seconds below a minute, else hours and minutes.
  std::function<std::string(double seconds)> duration;
  // A time range with hour and minute fields only, shared parts written once.
  std::function<std::string(Date start, Date end)> timeRange;
  // An abbreviated date with a short time, for the deletion alert.
  std::function<std::string(Date)> dateAndTime;
  // A clock time alone: hour (with AM/PM where the locale uses it) and minute.
  std::function<std::string(Date)> clockTime;
  // A length in hours and minutes, zero units left out.
  std::function<std::string(double seconds)> length;
};

}  // namespace tallyvane
