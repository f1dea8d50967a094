#pragma once

#include <chrono>
#include <compare>

namespace tallyvane {

// An instant, held as seconds since 2001-01-01T00:00:00Z: exactly the number the stored records
// carry. Stored dates are never round-tripped through integer ticks, so a record read and written
// again keeps every bit of its dates.
class Date {
 public:
  // Seconds between 1970-01-01 and 2001-01-01.
  static constexpr double unixReferenceOffset = 978307200.0;

  constexpr Date() = default;
  constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

  static constexpr Date distantPast() { return Date(-63114076800.0); }
  static constexpr Date distantFuture() { return Date(63113904000.0); }

  static constexpr Date fromUnix(double secondsSince1970) {
    return Date(secondsSince1970 - unixReferenceOffset);
  }
  static Date fromSystemClock(std::chrono::system_clock::time_point instant);
  // The wall clock. Core code takes `now` as an argument; only the application calls this.
  static Date now();

  constexpr double secondsSinceReferenceDate() const { return seconds_; }
  constexpr double unixSeconds() const { return seconds_ + unixReferenceOffset; }
  std::chrono::system_clock::time_point toSystemClock() const;

  // Arithmetic saturates at the distant past and the distant future, so "distant past minus a
  // day" stays a usable date. Not-a-number offsets leave the date unchanged.
  Date adding(double seconds) const;
  Date operator+(double seconds) const { return adding(seconds); }
  Date operator-(double seconds) const { return adding(-seconds); }
  Date& operator+=(double seconds) { return *this = adding(seconds); }
  // Seconds from `other` to this date.
  constexpr double operator-(Date other) const { return seconds_ - other.seconds_; }
  constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }

  constexpr auto operator<=>(const Date&) const = default;
  constexpr bool operator==(const Date&) const = default;

 private:
  double seconds_ = 0;
};

constexpr Date min(Date a, Date b) {
  return b < a ? b : a;
}
constexpr Date max(Date a, Date b) {
  return a < b ? b : a;
}

// A closed stretch of time; `end` is never before `start` where the code builds one.
struct DateInterval {
  Date start;
  Date end;

  constexpr double duration() const { return end - start; }
  constexpr bool contains(Date instant) const { return start <= instant && instant <= end; }
  bool operator==(const DateInterval&) const = default;
};

}  // namespace tallyvane
