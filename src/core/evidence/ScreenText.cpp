#include "evidence/ScreenText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <utility>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "BuildConfiguration.h"
#include "foundation/Text.h"

namespace tallyvane::ScreenText {
namespace {

using icu::RegexMatcher;
using icu::RegexPattern;
using icu::UnicodeString;

// The token prefix comes from the build configuration; quote every ASCII character that could
// mean something to the regex engine.
std::string regexLiteral(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && !std::isalnum(byte)) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

// A token that may end in "-" cannot rely on a closing \b there (two non-word characters meet),
// so such tokens may also end at a final "-" that no word character follows.
constexpr std::string_view hyphenatedTokenEnd = R"((?:\b|(?<=-)(?!\w)))";

std::vector<std::string> credentialPatternSources() {
  const std::string tokenEnd(hyphenatedTokenEnd);
  return {
      // Private-key blocks of any key type; an unterminated block runs to the end of the text.
      R"(-----BEGIN [A-Z ]*PRIVATE KEY-----(?s:.*?)(?:-----END [A-Z ]*PRIVATE KEY-----|$))",
      // The service's own tokens, OpenAI-style secret keys, classic and fine-grained GitHub tokens,
      // AWS access key identifiers.
      R"((?i)\b(?:)" + regexLiteral(BuildConfiguration::apiTokenPrefix) + R"([A-Za-z0-9]{32,}\b)" +
          R"(|sk-[A-Za-z0-9_-]{12,})" + tokenEnd + R"(|gh[pousr]_[A-Za-z0-9_]{16,}\b)" +
          R"(|github_pat_[A-Za-z0-9_]{16,}\b|AKIA[A-Za-z0-9]{16}\b))",
      // Stripe secret and restricted keys, Slack tokens, Google API keys.
      std::string(R"((?i)\b(?:[sr]k_(?:live|test)_[A-Za-z0-9]{16,}\b|xox[abeoprs]-[A-Za-z0-9-]{10,})") +
          tokenEnd + R"(|AIza[A-Za-z0-9_-]{35})" + tokenEnd + ")",
      // JSON Web Tokens in compact form.
      R"(\beyJ[A-Za-z0-9_-]{8,}\.eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})",
      // Labelled credentials: the label goes together with its value.
      R"((?im)\b(?:authorization\s*:\s*bearer|api[_ -]?key\s*[:=]|password\s*[:=]|secret\s*[:=])\s*\S+)",
  };
}

// Compiled once per process; RegexPattern is immutable and safe to share between threads, each
// call making its own matcher.
const std::vector<std::unique_ptr<const RegexPattern>>& credentialPatterns() {
  static const std::vector<std::unique_ptr<const RegexPattern>> patterns = [] {
    std::vector<std::unique_ptr<const RegexPattern>> compiled;
    for (const std::string& source : credentialPatternSources()) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError parseError;
      std::unique_ptr<const RegexPattern> pattern(
          RegexPattern::compile(UnicodeString::fromUTF8(source), 0, parseError, status));
      if (U_SUCCESS(status) && pattern) {
        compiled.push_back(std::move(pattern));
      }
    }
    return compiled;
  }();
  return patterns;
}

const UnicodeString& credentialReplacement() {
  static const UnicodeString text = UnicodeString::fromUTF8(redactedCredential);
  return text;
}

const UnicodeString& cardReplacement() {
  static const UnicodeString text = UnicodeString::fromUTF8(redactedCardNumber);
  return text;
}

// Replaces every match of `pattern` in `text`; false when there was none.
bool replaceAll(const RegexPattern& pattern, UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<RegexMatcher> matcher(pattern.matcher(text, status));
  if (U_FAILURE(status) || !matcher->find()) {
    return false;
  }
  matcher->reset();
  UnicodeString replaced = matcher->replaceAll(credentialReplacement(), status);
  matcher.reset();
  if (U_FAILURE(status)) {
    return false;
  }
  text = std::move(replaced);
  return true;
}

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

struct Range {
  int32_t begin;
  int32_t end;
};

// Adds the ranges of every Luhn-valid card inside one run of digit groups joined by single blanks
// or hyphens. Any consecutive groups may form the card, so a card stays covered when a year, an
// expiry, a security code or another number shares its run.
void collectCards(const std::vector<DigitGroup>& groups, const std::vector<int>& digits,
                  std::vector<Range>& out) {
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
      if (count >= minimumCardDigits && groups[last].canEnd &&
          passesLuhn(digits, groups[first].firstDigit, count)) {
        out.push_back({groups[first].begin, groups[last].end});
      }
    }
  }
}

// Replaces card numbers in place; false when there was none.
bool redactCards(UnicodeString& text) {
  const int32_t length = text.length();
  std::vector<Range> ranges;
  std::vector<DigitGroup> groups;
  std::vector<int> digits;
  int32_t i = 0;
  while (i < length) {
    UChar32 c = text.char32At(i);
    if (!isDecimalDigit(c)) {
      i += U16_LENGTH(c);
      continue;
    }
    const bool hyphenBefore = i > 0 && text.charAt(i - 1) == u'-';
    groups.clear();
    digits.clear();
    UChar separatorBefore = 0;
    while (true) {
      DigitGroup group;
      group.begin = i;
      group.firstDigit = digits.size();
      group.canStart = groups.empty() ? !hyphenBefore : separatorBefore == u' ';
      while (i < length && isDecimalDigit(c = text.char32At(i))) {
        digits.push_back(u_charDigitValue(c));
        i += U16_LENGTH(c);
      }
      group.end = i;
      group.digitCount = digits.size() - group.firstDigit;
      const UChar next = i < length ? text.charAt(i) : 0;
      const bool joined =
          (next == u' ' || next == u'-') && i + 1 < length && isDecimalDigit(text.char32At(i + 1));
      group.canEnd = next != u'-';
      groups.push_back(group);
      if (!joined) {
        break;
      }
      separatorBefore = next;
      i += 1;
    }
    collectCards(groups, digits, ranges);
  }
  if (ranges.empty()) {
    return false;
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  UnicodeString out;
  int32_t copied = 0;
  std::size_t r = 0;
  while (r < ranges.size()) {
    Range merged = ranges[r++];
    while (r < ranges.size() && ranges[r].begin < merged.end) {
      merged.end = std::max(merged.end, ranges[r++].end);
    }
    out.append(text, copied, merged.begin - copied);
    out.append(cardReplacement());
    copied = merged.end;
  }
  out.append(text, copied, length - copied);
  text = std::move(out);
  return true;
}

std::string toUtf8(const UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Reading order: a box whose mid height differs by more than 0.015 from the other's comes first
// when it is higher; otherwise the one further left comes first. This is not a strict weak
// ordering (the same-line test is not transitive), so it is applied by a plain stable merge sort
// that never assumes more than the comparator gives.
bool readsBefore(const RecognizedTextBox& a, const RecognizedTextBox& b) {
  if (std::abs(a.midY - b.midY) > 0.015) {
    return a.midY > b.midY;
  }
  return a.minX < b.minX;
}

void mergeSort(std::vector<RecognizedTextBox>& items, std::vector<RecognizedTextBox>& scratch,
               std::size_t begin, std::size_t end) {
  if (end - begin < 2) {
    return;
  }
  const std::size_t middle = begin + (end - begin) / 2;
  mergeSort(items, scratch, begin, middle);
  mergeSort(items, scratch, middle, end);
  std::size_t left = begin;
  std::size_t right = middle;
  std::size_t out = begin;
  while (left < middle && right < end) {
    // Take from the right only when it strictly reads first, so equal boxes keep their order.
    if (readsBefore(items[right], items[left])) {
      scratch[out++] = std::move(items[right++]);
    } else {
      scratch[out++] = std::move(items[left++]);
    }
  }
  while (left < middle) {
    scratch[out++] = std::move(items[left++]);
  }
  while (right < end) {
    scratch[out++] = std::move(items[right++]);
  }
  std::move(scratch.begin() + static_cast<std::ptrdiff_t>(begin),
            scratch.begin() + static_cast<std::ptrdiff_t>(end),
            items.begin() + static_cast<std::ptrdiff_t>(begin));
}

}  // namespace

std::string recognize(TextRecognizer& recognizer, const ScreenImage& image) {
  return text(recognizer.recognize(image));
}

void sortIntoReadingOrder(std::vector<RecognizedTextBox>& boxes) {
  std::vector<RecognizedTextBox> scratch(boxes.size());
  mergeSort(boxes, scratch, 0, boxes.size());
}

std::string text(std::vector<RecognizedTextBox> boxes) {
  sortIntoReadingOrder(boxes);
  std::string joined;
  bool first = true;
  for (const RecognizedTextBox& box : boxes) {
    if (!box.bestCandidate) {
      continue;
    }
    if (!first) {
      joined += '\n';
    }
    joined += *box.bestCandidate;
    first = false;
  }
  return bounded(redactKnownSecrets(joined), recognizedTextBudget);
}

std::string redactKnownSecrets(std::string_view text) {
  UnicodeString working =
      UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  bool changed = false;
  for (const auto& pattern : credentialPatterns()) {
    changed = replaceAll(*pattern, working) || changed;
  }
  changed = redactCards(working) || changed;
  return changed ? toUtf8(working) : std::string(text);
}

std::string redactCardNumbers(std::string_view text) {
  UnicodeString working =
      UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  return redactCards(working) ? toUtf8(working) : std::string(text);
}

std::string bounded(std::string_view text, std::size_t bytes) {
  return Text::prefixWithinUtf8Bytes(text, bytes);
}

}  // namespace tallyvane::ScreenText
