#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "foundation/Date.h"

namespace date {
class time_zone;
}

namespace tallyvane {

// The user's calendar days in one time zone. Passed in to everything that asks about days;
// nothing reads a global zone except `current()`, which only the application calls.
class Calendar {
 public:
  explicit Calendar(const date::time_zone* zone);
  // A zone of the tz database by name ("Europe/Berlin"); throws std::invalid_argument when unknown.
  static Calendar named(std::string_view zoneName);
  static Calendar utc() { return named("UTC"); }
  static Calendar current();

  // The local day that holds `instant`: from its first instant up to the first instant of the
  // next day. A day whose midnight falls into a gap starts at the first instant after the gap.
  // Nothing for instants outside the zone database's range.
  std::optional<DateInterval> dayInterval(Date instant) const;
  // The first instant of the local day that holds `instant` (the start of `dayInterval`).
  std::optional<Date> startOfDay(Date instant) const;
  bool isSameDay(Date a, Date b) const;

  // The local calendar day of `instant` as year, month (1-12) and day (1-31).
  struct Day {
    int year;
    unsigned month;
    unsigned day;
    bool operator==(const Day&) const = default;
  };
  Day localDay(Date instant) const;
  // Local wall-clock seconds since local midnight of `instant`'s day (for hours and minutes).
  double localSecondsIntoDay(Date instant) const;

  const date::time_zone* zone() const { return zone_; }

 private:
  const date::time_zone* zone_;
};

}  // namespace tallyvane
