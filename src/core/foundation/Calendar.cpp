#include "foundation/Calendar.h"

#include <date/tz.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace tallyvane {
namespace {

using std::chrono::seconds;

// Beyond this the zone database's year arithmetic no longer holds; well outside any real date.
constexpr double supportedSeconds = 1.0e12;

bool isSupported(Date instant) {
  const double s = instant.secondsSinceReferenceDate();
  return std::isfinite(s) && std::fabs(s) < supportedSeconds;
}

// Whole seconds since 1970 at or before `instant`.
date::sys_seconds sysFloor(Date instant) {
  return date::sys_seconds(seconds(static_cast<std::int64_t>(std::floor(instant.unixSeconds()))));
}

Date dateFromSys(date::sys_seconds instant) {
  return Date::fromUnix(static_cast<double>(instant.time_since_epoch().count()));
}

date::local_seconds localFloor(const date::time_zone* zone, Date instant) {
  const date::sys_seconds sys = sysFloor(instant);
  return date::local_seconds((sys + zone->get_info(sys).offset).time_since_epoch());
}

// The first instant whose local time is at or after the local midnight that begins `day`.
date::sys_seconds firstInstantOf(const date::time_zone* zone, date::local_days day) {
  const date::local_seconds midnight(day);
  const date::local_info info = zone->get_info(midnight);
  if (info.result == date::local_info::nonexistent) {
    // Midnight falls into a gap: the day starts when the clocks jump forward.
    return info.second.begin;
  }
  // Unique, or the first of two midnights when the clocks go back across it.
  return date::sys_seconds((midnight - info.first.offset).time_since_epoch());
}

}  // namespace

Calendar::Calendar(const date::time_zone* zone) : zone_(zone) {
  if (zone_ == nullptr) {
    throw std::invalid_argument("a calendar needs a time zone");
  }
}

Calendar Calendar::named(std::string_view zoneName) {
  try {
    return Calendar(date::locate_zone(std::string(zoneName)));
  } catch (const std::runtime_error&) {
    throw std::invalid_argument("unknown time zone: " + std::string(zoneName));
  }
}

Calendar Calendar::current() {
  try {
    if (const date::time_zone* zone = date::current_zone()) {
      return Calendar(zone);
    }
  } catch (const std::exception&) {
    // No readable local zone (a container without /etc/localtime): days follow UTC.
  }
  return utc();
}

std::optional<DateInterval> Calendar::dayInterval(Date instant) const {
  if (!isSupported(instant)) {
    return std::nullopt;
  }
  const auto day = date::floor<date::days>(localFloor(zone_, instant));
  const date::local_days localDay(day);
  return DateInterval{dateFromSys(firstInstantOf(zone_, localDay)),
                      dateFromSys(firstInstantOf(zone_, localDay + date::days(1)))};
}

std::optional<Date> Calendar::startOfDay(Date instant) const {
  if (auto interval = dayInterval(instant)) {
    return interval->start;
  }
  return std::nullopt;
}

bool Calendar::isSameDay(Date a, Date b) const {
  return localDay(a) == localDay(b);
}

Calendar::Day Calendar::localDay(Date instant) const {
  if (!isSupported(instant)) {
    // Out of range: the nearest end of time, so comparisons stay meaningful.
    instant = std::isnan(instant.secondsSinceReferenceDate()) || instant < Date() ? Date::distantPast()
                                                                                  : Date::distantFuture();
  }
  const date::year_month_day ymd(date::floor<date::days>(localFloor(zone_, instant)));
  return Day{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
             static_cast<unsigned>(ymd.day())};
}

double Calendar::localSecondsIntoDay(Date instant) const {
  if (!isSupported(instant)) {
    return 0;
  }
  const date::local_seconds local = localFloor(zone_, instant);
  const auto intoDay = local - date::floor<date::days>(local);
  const double wholeSeconds = std::floor(instant.secondsSinceReferenceDate());
  return static_cast<double>(intoDay.count()) + (instant.secondsSinceReferenceDate() - wholeSeconds);
}

}  // namespace tallyvane
