#include "app/calendar/MonthGrid.h"

#include <date/tz.h>

#include <chrono>

namespace tallyvane::MonthGrid {
namespace {

date::year_month_day civil(Calendar::Day day) {
  return date::year(day.year) / date::month(day.month) / date::day(day.day);
}

Calendar::Day named(date::year_month_day ymd) {
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

}  // namespace

int weekday(Calendar::Day day) {
  return static_cast<int>(date::weekday(date::sys_days(civil(day))).c_encoding()) + 1;
}

Calendar::Day addingDays(Calendar::Day day, int days) {
  return named(date::year_month_day(date::sys_days(civil(day)) + date::days(days)));
}

Calendar::Day addingMonths(Calendar::Day day, int months) {
  const date::year_month shifted = date::year(day.year) / date::month(day.month) + date::months(months);
  const date::year_month_day_last last(shifted.year(), date::month_day_last(shifted.month()));
  const unsigned lastDay = static_cast<unsigned>(last.day());
  return {static_cast<int>(shifted.year()), static_cast<unsigned>(shifted.month()),
          day.day < lastDay ? day.day : lastDay};
}

bool sameMonth(Calendar::Day a, Calendar::Day b) {
  return a.year == b.year && a.month == b.month;
}

std::vector<Calendar::Day> days(Calendar::Day month, int firstWeekday) {
  const Calendar::Day first{month.year, month.month, 1};
  const int leading = ((weekday(first) - firstWeekday) % 7 + 7) % 7;
  std::vector<Calendar::Day> grid;
  grid.reserve(42);
  for (int i = 0; i < 42; ++i) {
    grid.push_back(addingDays(first, i - leading));
  }
  return grid;
}

Date startOf(const Calendar& calendar, Calendar::Day day) {
  // Noon exists on every day; the calendar knows where that day begins.
  const date::local_seconds noon = date::local_days(civil(day)) + std::chrono::hours(12);
  const date::sys_seconds instant = calendar.zone()->to_sys(noon, date::choose::earliest);
  const Date atNoon = Date::fromUnix(static_cast<double>(instant.time_since_epoch().count()));
  return calendar.startOfDay(atNoon).value_or(atNoon);
}

}  // namespace tallyvane::MonthGrid
