#include "timers/TodayMoney.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace tallyvane {

std::string TodayMoney::formatted(std::string_view locale) const {
  namespace number = icu::number;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale(std::string(locale).c_str());
  const std::string digits = amount.string();
  number::LocalizedNumberFormatter formatter = number::NumberFormatter::withLocale(icuLocale)
                                                   .precision(number::Precision::integer())
                                                   .roundingMode(UNUM_ROUND_HALFUP);
  // ICU takes only three-letter codes; any other code stays readable beside the number.
  bool unitSet = false;
  if (currency.size() == 3) {
    UErrorCode unitStatus = U_ZERO_ERROR;
    icu::CurrencyUnit unit(icu::StringPiece(currency.data(), static_cast<int32_t>(currency.size())),
                           unitStatus);
    if (U_SUCCESS(unitStatus)) {
      formatter = formatter.unit(unit);
      unitSet = true;
    }
  }
  const number::FormattedNumber result =
      formatter.formatDecimal(icu::StringPiece(digits.data(), static_cast<int32_t>(digits.size())), status);
  icu::UnicodeString text = result.toString(status);
  if (U_FAILURE(status)) {
    throw std::runtime_error("ICU number formatter unavailable");
  }
  std::string utf8;
  text.toUTF8String(utf8);
  if (!unitSet && !currency.empty()) {
    return currency + " " + utf8;
  }
  return utf8;
}

}  // namespace tallyvane
