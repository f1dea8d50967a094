// Screen text is outside input too: redaction and the byte budget must hold for any bytes. (Running
// redaction twice is not a fixed point: a replaced card number can put a word boundary in front of
// a credential keyword that was glued to the digits before, and a replaced JSON Web Token followed
// by a combining mark can put one in front of a token glued to that mark, as \b looks past marks.)
#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "evidence/CardNumbers.h"
#include "evidence/ScreenText.h"

using namespace tallyvane;

namespace {

// The plain pattern search for card numbers: 13 to 19 digits, single blanks or hyphens between
// them, touching no digit or hyphen at either end.
std::unique_ptr<icu::RegexPattern> plainCardPattern() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(R"((?<![\p{Nd}\-])\p{Nd}(?:[ \-]?\p{Nd}){12,18}(?![\p{Nd}\-]))"), 0,
      status));
  fuzz::require(U_SUCCESS(status));
  return pattern;
}

bool passesLuhn(const icu::UnicodeString& text, int32_t begin, int32_t end) {
  std::vector<int> digits;
  for (int32_t at = begin; at < end; at = text.moveIndex32(at, 1)) {
    const UChar32 c = text.char32At(at);
    if (u_isdigit(c) != 0) {
      digits.push_back(u_charDigitValue(c));
    }
  }
  int sum = 0;
  for (std::size_t position = 0; position < digits.size(); ++position) {
    int digit = digits[digits.size() - 1 - position];
    if (position % 2 == 1) {
      digit = digit * 2 >= 10 ? digit * 2 - 9 : digit * 2;
    }
    sum += digit;
  }
  return sum % 10 == 0;
}

// Every Luhn-valid number the plain search finds lies inside one redacted stretch.
void requireEveryPlainCardRedacted(std::string_view input) {
  static const std::unique_ptr<icu::RegexPattern> pattern = plainCardPattern();
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(input.data(), static_cast<int32_t>(input.size())));
  const std::vector<RedactionRange> ranges = CardNumbers::cardRanges(text);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  fuzz::require(U_SUCCESS(status));
  while (matcher->find(status) && U_SUCCESS(status)) {
    const int32_t begin = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (!passesLuhn(text, begin, end)) {
      continue;
    }
    bool covered = false;
    for (const RedactionRange& range : ranges) {
      covered = covered || (range.begin <= begin && end <= range.end);
    }
    fuzz::require(covered);
  }
  fuzz::require(U_SUCCESS(status));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t budget = data[0];
  const std::string_view input = fuzz::text(data + 1, size - 1);
  const std::string redacted = ScreenText::redactKnownSecrets(input);
  fuzz::require(ScreenText::bounded(redacted, budget).size() <= budget);
  (void)ScreenText::redactCardNumbers(input);
  requireEveryPlainCardRedacted(input);
  return 0;
}
