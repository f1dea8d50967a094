#pragma once

#include <string>
#include <string_view>

#include "foundation/Decimal.h"

namespace tallyvane {

// One currency's amount of today's earnings or profit, in currency units.
struct TodayMoney {
  std::string currency;
  Decimal amount;

  bool operator==(const TodayMoney&) const = default;

  // The locale's currency format (an ICU locale identifier such as "en_US" or "de_DE") with no
  // fraction digits, halves rounded away from zero: 12.5 dollars read "$13" in en_US.
  std::string formatted(std::string_view locale) const;
};

}  // namespace tallyvane
