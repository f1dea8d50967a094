#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Decimal.h"
#include "foundation/StrictJson.h"
#include "timers/TodayMoney.h"

namespace tallyvane {

// Today's totals of one workspace as read from the service, brought forward locally while timers
// run. Money is held in cent-seconds (a rate in cents per hour times seconds): one currency unit
// is 360,000 cent-seconds.
struct TodaySummary {
  static constexpr std::int64_t centSecondsPerUnit = 360'000;

  // One running timer's rates, in cents per hour.
  struct RunningRate {
    std::string currency;
    std::int64_t pay = 0;
    std::optional<std::int64_t> value;

    bool operator==(const RunningRate&) const = default;
  };

  std::int64_t trackedSeconds = 0;
  std::map<std::string, Decimal> pay;
  // Present exactly when the service sent a billable value list, even an empty one.
  std::optional<std::map<std::string, Decimal>> value;
  std::vector<RunningRate> running;
  // Seconds left in the service's day at the read; absent without a live block.
  std::optional<double> secondsLeftInDay;

  bool operator==(const TodaySummary&) const = default;

  // With a billable value the money shown is profit (value less pay).
  bool showsProfit() const { return value.has_value(); }

  // Today's seconds `after` seconds after the read: every running timer adds the elapsed whole
  // seconds, up to the end of the service's day.
  std::int64_t trackedSecondsAfter(double after) const;
  // Today's earnings, or profit, per currency `after` seconds after the read, by currency code.
  std::vector<TodayMoney> money(double after) const;

  // The answer body of the summary request. Undecodable bodies, a negative tracked time, a
  // cent-second text that is not all digits, an amount that is no number and negative rates are
  // TallyvaneAPIError::invalidResponse().
  static TodaySummary decode(std::string_view body);

 private:
  std::int64_t counted(double after) const;
};

}  // namespace tallyvane
