#include "timers/TodaySummary.h"

#include <cmath>
#include <limits>
#include <set>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Seconds.h"
#include "timers/TimerDate.h"

namespace tallyvane {
namespace {

[[noreturn]] void invalid() {
  throw TallyvaneAPIError::invalidResponse();
}

// A non-empty run of ASCII digits, read as the number it spells.
Decimal wholeCentSeconds(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    invalid();
  }
  return *Decimal::parse(text);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) {
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
  }
  return product;
}

TodaySummary decodeChecked(const Json& json) {
  using namespace StrictJson;
  requireObject(json);
  TodaySummary summary;
  summary.trackedSeconds = requiredInt64(json, "trackedSeconds");
  if (summary.trackedSeconds < 0) {
    invalid();
  }
  const Decimal unit(TodaySummary::centSecondsPerUnit);
  for (const Json& earnings : asArray(required(json, "earnings"), [](const Json& e) { return e; })) {
    requireObject(earnings);
    const std::string currency = requiredString(earnings, "currency");
    const std::string amount = requiredString(earnings, "amount");
    const std::optional<std::string> centSeconds = optionalString(earnings, "centSeconds");
    Decimal total;
    if (centSeconds) {
      total = wholeCentSeconds(*centSeconds);
    } else if (const std::optional<Decimal> units = Decimal::parse(amount)) {
      total = *units * unit;
    } else {
      invalid();
    }
    summary.pay[currency] += total;
  }
  if (const Json* values = find(json, "billableValue")) {
    std::map<std::string, Decimal> value;
    for (const Json& entry : asArray(*values, [](const Json& e) { return e; })) {
      requireObject(entry);
      const std::string currency = requiredString(entry, "currency");
      value[currency] += wholeCentSeconds(requiredString(entry, "centSeconds"));
    }
    summary.value = std::move(value);
  }
  if (const Json* live = find(json, "live")) {
    requireObject(*live);
    const Date serverNow = TimerDate::decode(required(*live, "serverNow"));
    const Date dayEnd = TimerDate::decode(required(*live, "dayEnd"));
    for (const Json& timer : asArray(required(*live, "timers"), [](const Json& e) { return e; })) {
      requireObject(timer);
      TodaySummary::RunningRate rate{requiredString(timer, "currency"), requiredInt64(timer, "payRateCents"),
                                     optionalInt64(timer, "billableRateCents")};
      if (rate.pay < 0 || (rate.value && *rate.value < 0)) {
        invalid();
      }
      summary.running.push_back(std::move(rate));
    }
    summary.secondsLeftInDay = std::max(dayEnd - serverNow, 0.0);
  }
  return summary;
}

}  // namespace

std::int64_t TodaySummary::counted(double after) const {
  if (running.empty()) {
    return 0;
  }
  double seconds = after;
  if (secondsLeftInDay && *secondsLeftInDay < seconds) {
    seconds = *secondsLeftInDay;
  }
  seconds = std::floor(seconds);
  if (!(seconds > 0)) {
    return 0;
  }
  // Held within range so that an absurd `after` saturates instead of overflowing.
  return Seconds::whole(seconds);
}

std::int64_t TodaySummary::trackedSecondsAfter(double after) const {
  return saturatingAdd(trackedSeconds,
                       saturatingMultiply(counted(after), static_cast<std::int64_t>(running.size())));
}

std::vector<TodayMoney> TodaySummary::money(double after) const {
  const Decimal count(counted(after));
  std::map<std::string, Decimal> payTotals = pay;
  std::optional<std::map<std::string, Decimal>> valueTotals = value;
  for (const RunningRate& rate : running) {
    payTotals[rate.currency] += count * Decimal(rate.pay);
    if (valueTotals && rate.value) {
      (*valueTotals)[rate.currency] += count * Decimal(*rate.value);
    }
  }
  std::set<std::string> currencies;
  for (const auto& [code, total] : payTotals) {
    currencies.insert(code);
  }
  if (valueTotals) {
    for (const auto& [code, total] : *valueTotals) {
      currencies.insert(code);
    }
  }
  const Decimal unit(centSecondsPerUnit);
  std::vector<TodayMoney> result;
  for (const std::string& code : currencies) {
    const auto paid = payTotals.find(code);
    const Decimal payTotal = paid == payTotals.end() ? Decimal() : paid->second;
    Decimal total = payTotal;
    if (valueTotals) {
      const auto valued = valueTotals->find(code);
      total = (valued == valueTotals->end() ? Decimal() : valued->second) - payTotal;
    }
    result.push_back({code, total / unit});
  }
  return result;
}

TodaySummary TodaySummary::decode(std::string_view body) {
  try {
    return decodeChecked(StrictJson::parse(body));
  } catch (const JsonFormatError&) {
    invalid();
  }
}

}  // namespace tallyvane
