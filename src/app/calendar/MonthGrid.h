#pragma once

#include <optional>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Date.h"

namespace tallyvane {

// Calendar days as the user names them (year, month, day), not instants: a day's midnight does
// not exist everywhere (some zones change their clocks at midnight). Weekdays are numbered as ICU
// numbers them, 1 (Sunday) to 7 (Saturday).
namespace MonthGrid {

// The 42 days of six weeks that show the month of `month`, beginning on `firstWeekday`.
std::vector<Calendar::Day> days(Calendar::Day month, int firstWeekday);
// 1 (Sunday) to 7 (Saturday).
int weekday(Calendar::Day day);
Calendar::Day addingDays(Calendar::Day day, int days);
// The same day `months` later, held to the last day of a shorter month (31 January + 1 is
// 28 or 29 February).
Calendar::Day addingMonths(Calendar::Day day, int months);
bool sameMonth(Calendar::Day a, Calendar::Day b);
// The first instant of the day in `calendar`'s zone.
Date startOf(const Calendar& calendar, Calendar::Day day);

}  // namespace MonthGrid
}  // namespace tallyvane
