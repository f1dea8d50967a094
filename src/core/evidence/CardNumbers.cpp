#include "evidence/CardNumbers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "evidence/RedactionRanges.h"

namespace tallyvane::CardNumbers {
namespace {

using icu::UnicodeString;

bool passesLuhn(const std::vector<int>& digits, std::size_t first, std::size_t count) {
  int sum = 0;
  for (std::size_t position = 0; position < count; ++position) {
    int digit = digits[first + count - 1 - position];
    if (position % 2 == 1) {
      digit *= 2;
      if (digit >= 10) {
        digit -= 9;
      }
    }
    sum += digit;
  }
  return sum % 10 == 0;
}

constexpr int minimumCardDigits = 13;
constexpr int maximumCardDigits = 19;

bool isDecimalDigit(UChar32 c) {
  return c < 0x80 ? (c >= '0' && c <= '9') : u_isdigit(c) != 0;
}

struct DigitGroup {
  int32_t begin = 0;  // UTF-16 index of the first digit
  int32_t end = 0;    // one past the last digit
  std::size_t firstDigit = 0;
  std::size_t digitCount = 0;
  bool canStart = false;  // a card may begin here: no digit or "-" before it
  bool canEnd = false;    // a card may end here: no digit or "-" after it
};

// Whether groups `first` to `last` are laid out as printed cards are: one group of 13 to 19
// digits; groups of four whose last group has one to four digits; or the 4-6-5 and 4-6-4 layouts.
bool isCardLayout(const std::vector<DigitGroup>& groups, std::size_t first, std::size_t last) {
  if (first == last) {
    return true;  // the caller has checked the digit count
  }
  const auto sizeOf = [&](std::size_t index) { return groups[index].digitCount; };
  if (last - first == 2 && sizeOf(first) == 4 && sizeOf(first + 1) == 6 &&
      (sizeOf(last) == 5 || sizeOf(last) == 4)) {
    return true;
  }
  for (std::size_t index = first; index < last; ++index) {
    if (sizeOf(index) != 4) {
      return false;
    }
  }
  return sizeOf(last) >= 1 && sizeOf(last) <= 4;
}

// Adds the ranges of the Luhn-valid cards of one run of digit groups joined by single blanks or
// hyphens. The whole run is a card when it holds 13 to 19 digits and passes the Luhn check. So
// that a card stays covered when an expiry, a security code, a year or a reference shares its
// run, a shorter sequence of consecutive groups is a card too, but only when it is laid out as
// printed cards are (`isCardLayout`): on a line of short numbers (a table, a dashboard) about one
// sequence in ten of any layout would pass the Luhn check by chance.
void collectCards(const std::vector<DigitGroup>& groups, const std::vector<int>& digits,
                  std::vector<RedactionRange>& out) {
  for (std::size_t first = 0; first < groups.size(); ++first) {
    if (!groups[first].canStart) {
      continue;
    }
    std::size_t count = 0;
    for (std::size_t last = first; last < groups.size(); ++last) {
      count += groups[last].digitCount;
      if (count > maximumCardDigits) {
        break;
      }
      const bool wholeRun = first == 0 && last + 1 == groups.size();
      if (count >= minimumCardDigits && groups[last].canEnd &&
          (wholeRun || isCardLayout(groups, first, last)) &&
          passesLuhn(digits, groups[first].firstDigit, count)) {
        out.push_back({groups[first].begin, groups[last].end});
      }
    }
  }
}

// Adds the cards a plain search for card numbers finds in one run: from the leftmost place a card
// may start, the longest stretch of 13 to 19 digits that may end there, then on after that stretch.
// Such a stretch is a card when it passes the Luhn check, whatever its layout, so that a card is
// never left in clear because it shares a run of 20 or more digits with a year, a code or a reference,
// or because its run goes on past a hyphen.
void collectLongestStretches(const std::vector<DigitGroup>& groups, const std::vector<int>& digits,
                             std::vector<RedactionRange>& out) {
  for (std::size_t first = 0; first < groups.size(); ++first) {
    if (!groups[first].canStart) {
      continue;
    }
    std::size_t count = 0;
    std::size_t longest = groups.size();
    std::size_t longestCount = 0;
    for (std::size_t last = first; last < groups.size(); ++last) {
      count += groups[last].digitCount;
      if (count > maximumCardDigits) {
        break;
      }
      if (count >= minimumCardDigits && groups[last].canEnd) {
        longest = last;
        longestCount = count;
      }
    }
    if (longest == groups.size()) {
      continue;
    }
    if (passesLuhn(digits, groups[first].firstDigit, longestCount)) {
      out.push_back({groups[first].begin, groups[longest].end});
    }
    first = longest;
  }
}

UChar32 codePointAt(const char16_t* text, int32_t length, int32_t index) {
  UChar32 c = text[index];
  if (U16_IS_LEAD(text[index]) && index + 1 < length && U16_IS_TRAIL(text[index + 1])) {
    c = U16_GET_SUPPLEMENTARY(c, text[index + 1]);
  }
  return c;
}

}  // namespace

std::vector<RedactionRange> cardRanges(const UnicodeString& text) {
  const int32_t length = text.length();
  const char16_t* buffer = text.getBuffer();
  std::vector<RedactionRange> ranges;
  std::vector<DigitGroup> groups;
  std::vector<int> digits;
  int32_t i = 0;
  while (i < length) {
    if (buffer[i] < 0x80 && (buffer[i] < u'0' || buffer[i] > u'9')) {
      ++i;
      continue;
    }
    UChar32 c = codePointAt(buffer, length, i);
    if (!isDecimalDigit(c)) {
      i += U16_LENGTH(c);
      continue;
    }
    const bool hyphenBefore = i > 0 && buffer[i - 1] == u'-';
    groups.clear();
    digits.clear();
    char16_t separatorBefore = 0;
    while (true) {
      DigitGroup group;
      group.begin = i;
      group.firstDigit = digits.size();
      group.canStart = groups.empty() ? !hyphenBefore : separatorBefore == u' ';
      while (i < length && isDecimalDigit(c = codePointAt(buffer, length, i))) {
        digits.push_back(u_charDigitValue(c));
        i += U16_LENGTH(c);
      }
      group.end = i;
      group.digitCount = digits.size() - group.firstDigit;
      const char16_t next = i < length ? buffer[i] : 0;
      const bool joined = (next == u' ' || next == u'-') && i + 1 < length &&
                          isDecimalDigit(codePointAt(buffer, length, i + 1));
      group.canEnd = next != u'-';
      groups.push_back(group);
      if (!joined) {
        break;
      }
      separatorBefore = next;
      i += 1;
    }
    collectCards(groups, digits, ranges);
    collectLongestStretches(groups, digits, ranges);
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const RedactionRange& a, const RedactionRange& b) { return a.begin < b.begin; });
  std::vector<RedactionRange> merged;
  for (const RedactionRange& range : ranges) {
    if (!merged.empty() && range.begin < merged.back().end) {
      merged.back().end = std::max(merged.back().end, range.end);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

bool redact(UnicodeString& text, const UnicodeString& replacement) {
  const std::vector<RedactionRange> ranges = cardRanges(text);
  if (ranges.empty()) {
    return false;
  }
  text = replacingRanges(text, ranges, replacement);
  return true;
}

}  // namespace tallyvane::CardNumbers
