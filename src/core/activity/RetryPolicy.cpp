#include "activity/RetryPolicy.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "activity/ClassificationError.h"
#include "foundation/Backoff.h"
#include "foundation/NetworkError.h"

namespace tallyvane::RetryPolicy {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The whole text as a decimal number: optional sign, digits with an optional fraction (or a
// fraction alone), optional exponent. No white space anywhere, nothing after the number.
bool isDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && isDigit(text[i]))
      ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    ++i;
  std::size_t mantissaDigits = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0)
    return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      ++i;
    if (digits() == 0)
      return false;
  }
  return i == text.size();
}

// Reads text that passed `isDecimalNumber`, independent of the process locale (the application
// sets the user's locale, whose decimal separator may be a comma). Overflow gives infinity.
double decimalValue(std::string_view text) {
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
  const std::string copy(text);
  return strtod_l(copy.c_str(), nullptr, cLocale);
}

// Reads `count` ASCII digits at `position`.
std::optional<int> fixedDigits(std::string_view text, std::size_t position, std::size_t count) {
  if (position + count > text.size())
    return std::nullopt;
  int value = 0;
  for (std::size_t i = position; i < position + count; ++i) {
    if (!isDigit(text[i]))
      return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

template <std::size_t N>
std::optional<int> nameIndex(const std::array<std::string_view, N>& names, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text)
      return static_cast<int>(i);
  }
  return std::nullopt;
}

// "Wed, 21 Oct 2015 07:28:00 GMT": English names, fixed widths, single spaces, and a zone of
// UTC written as GMT, UTC or +0000.
std::optional<Date> parseHttpDate(std::string_view text) {
  static constexpr std::array<std::string_view, 7> weekdays = {"Mon", "Tue", "Wed", "Thu",
                                                               "Fri", "Sat", "Sun"};
  static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // "EEE, dd MMM yyyy HH:mm:ss " is 26 characters; the zone follows.
  if (text.size() < 29)
    return std::nullopt;
  if (!nameIndex(weekdays, text.substr(0, 3)) || text.substr(3, 2) != ", " || text[7] != ' ' ||
      text[11] != ' ' || text[16] != ' ' || text[19] != ':' || text[22] != ':' || text[25] != ' ') {
    return std::nullopt;
  }
  const auto day = fixedDigits(text, 5, 2);
  const auto month = nameIndex(months, text.substr(8, 3));
  const auto year = fixedDigits(text, 12, 4);
  const auto hour = fixedDigits(text, 17, 2);
  const auto minute = fixedDigits(text, 20, 2);
  const auto second = fixedDigits(text, 23, 2);
  const std::string_view zone = text.substr(26);
  if (!day || !month || !year || !hour || !minute || !second)
    return std::nullopt;
  if (zone != "GMT" && zone != "UTC" && zone != "+0000")
    return std::nullopt;
  // A leap second (60) is allowed and lands on the next minute.
  if (*hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  const std::chrono::year_month_day civil{std::chrono::year{*year},
                                          std::chrono::month{static_cast<unsigned>(*month + 1)},
                                          std::chrono::day{static_cast<unsigned>(*day)}};
  if (!civil.ok())
    return std::nullopt;
  const auto days = std::chrono::sys_days(civil).time_since_epoch().count();
  const double unixSeconds = static_cast<double>(days) * 86400.0 + *hour * 3600.0 + *minute * 60.0 + *second;
  return Date::fromUnix(unixSeconds);
}

bool isRetriedHttpStatus(int status) {
  switch (status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
    case 529:
      return true;
    default:
      return false;
  }
}

bool isRetriedNetworkCode(NetworkError::Code code) {
  using Code = NetworkError::Code;
  switch (code) {
    case Code::timedOut:
    case Code::notConnectedToInternet:
    case Code::networkConnectionLost:
    case Code::cannotConnectToHost:
    case Code::cannotFindHost:
    case Code::dnsLookupFailed:
      return true;
    default:
      return false;
  }
}

constexpr int lastRetriedAttempt = 4;
constexpr Backoff backoff{30, 3600};

}  // namespace

std::optional<double> retryAfter(std::optional<std::string_view> value, Date now) {
  if (!value)
    return std::nullopt;
  if (isDecimalNumber(*value)) {
    const double seconds = decimalValue(*value);
    if (std::isfinite(seconds))
      return std::max(0.0, seconds);
  }
  if (const std::optional<Date> date = parseHttpDate(*value)) {
    return std::max(0.0, *date - now);
  }
  return std::nullopt;
}

std::optional<double> delay(const std::exception& error, int attempt) {
  if (attempt > lastRetriedAttempt)
    return std::nullopt;
  if (const auto* classification = dynamic_cast<const ClassificationError*>(&error)) {
    if (classification->kind() == ClassificationError::Kind::http &&
        isRetriedHttpStatus(classification->status())) {
      return backoff.delay(attempt, classification->retryAfter());
    }
    return std::nullopt;
  }
  if (const auto* network = dynamic_cast<const NetworkError*>(&error)) {
    if (isRetriedNetworkCode(network->code()))
      return backoff.delay(attempt);
  }
  return std::nullopt;
}

std::optional<double> delay(std::exception_ptr error, int attempt) {
  if (!error)
    return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return delay(e, attempt);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tallyvane::RetryPolicy
