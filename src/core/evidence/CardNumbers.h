#pragma once

#include <vector>

#include <unicode/unistr.h>

#include "evidence/RedactionRanges.h"

namespace tallyvane::CardNumbers {

// The stretches of `text` that are Luhn-valid card numbers (13 to 19 digits, alone or in the
// groups printed cards use), sorted, overlapping cards joined into one.
std::vector<RedactionRange> cardRanges(const icu::UnicodeString& text);

// Replaces every card number with `replacement`; false when there was none.
bool redact(icu::UnicodeString& text, const icu::UnicodeString& replacement);

}  // namespace tallyvane::CardNumbers
