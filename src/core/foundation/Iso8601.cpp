#include "foundation/Iso8601.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tallyvane::Iso8601 {
namespace {

constexpr std::int64_t secondsPerDay = 86400;
// Days from 1970-01-01 to 2001-01-01.
constexpr std::int64_t referenceDays = 11323;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool isLeapYear(std::int64_t y) {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `count` decimal digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, unsigned& value) {
  if (pos + count > text.size()) {
    return false;
  }
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  pos += count;
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

std::string format(Date date) {
  double seconds = date.secondsSinceReferenceDate();
  // Out-of-range and not-a-number dates write as the nearest representable end, never as garbage.
  if (std::isnan(seconds) || seconds < Date::distantPast().secondsSinceReferenceDate()) {
    seconds = Date::distantPast().secondsSinceReferenceDate();
  } else if (seconds > Date::distantFuture().secondsSinceReferenceDate()) {
    seconds = Date::distantFuture().secondsSinceReferenceDate();
  }
  const double whole = std::floor(seconds);
  const double fraction = seconds - whole;  // exact
  auto millis = static_cast<int>(std::floor(fraction * 1000.0));
  if (millis > 999) {
    millis = 999;
  }
  // Floored, except that a date read from a three-digit text writes that same text back even
  // when the double lies a hair below the decimal value.
  if (millis < 999 && whole + (millis + 1) / 1000.0 == seconds) {
    ++millis;
  }
  const auto total = static_cast<std::int64_t>(whole) + referenceDays * secondsPerDay;
  const std::int64_t days = floorDiv(total, secondsPerDay);
  const std::int64_t secondOfDay = total - days * secondsPerDay;
  const Civil civil = civilFromDays(days);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<long long>(civil.year), civil.month, civil.day,
                static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                static_cast<int>(secondOfDay % 60), millis);
  return buffer;
}

std::optional<Date> parse(std::string_view text) {
  std::size_t pos = 0;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') || !readDigits(text, pos, 2, month) ||
      !expect(text, pos, '-') || !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
      !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') || !readDigits(text, pos, 2, minute) ||
      !expect(text, pos, ':') || !readDigits(text, pos, 2, second)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  double fraction = 0;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t start = pos + 1;
    std::size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      ++end;
    }
    if (end == start) {
      return std::nullopt;
    }
    // "0.ddd" read as one correctly rounded double, so three digits give exactly what format wrote.
    const std::string decimal = "0." + std::string(text.substr(start, end - start));
    const auto result = std::from_chars(decimal.data(), decimal.data() + decimal.size(), fraction);
    if (result.ec != std::errc() || result.ptr != decimal.data() + decimal.size()) {
      return std::nullopt;
    }
    pos = end;
  }
  std::int64_t offsetSeconds = 0;
  if (expect(text, pos, 'Z')) {
    // UTC
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    unsigned offsetHours = 0, offsetMinutes = 0;
    if (!readDigits(text, pos, 2, offsetHours) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
      return std::nullopt;
    }
    offsetSeconds = sign * static_cast<std::int64_t>(offsetHours * 3600 + offsetMinutes * 60);
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) {
    return std::nullopt;
  }
  const std::int64_t days = daysFromCivil(year, month, day) - referenceDays;
  const std::int64_t whole = days * secondsPerDay + hour * 3600 + minute * 60 + second - offsetSeconds;
  return Date(static_cast<double>(whole) + fraction);
}

}  // namespace tallyvane::Iso8601
