#pragma once

#include <unicode/unistr.h>

namespace tallyvane::CardNumbers {

// Replaces every Luhn-valid card number (13 to 19 digits, alone or in the groups printed cards
// use) with `replacement`; false when there was none.
bool redact(icu::UnicodeString& text, const icu::UnicodeString& replacement);

}  // namespace tallyvane::CardNumbers
