#include "evidence/ScreenText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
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

// A compiled credential pattern with what a match must begin with. Trying the regex only where a
// match can begin keeps redaction fast on ordinary text; the regex alone decides what matches.
struct CredentialPattern {
  std::string source;
  // Every match begins with one of these ASCII texts (lower case when `caseInsensitive`).
  std::vector<std::u16string> leads;
  bool caseInsensitive = false;
  // The pattern opens with \b, so a lead preceded by an ASCII word character cannot match.
  bool boundaryFirst = false;
  // After a failed attempt that began inside a run of token characters, no later start in the
  // same run can match (the run's end is where the pattern must continue). Without this a text
  // of many short runs costs quadratic time.
  bool failureCoversRun = false;
  std::unique_ptr<const RegexPattern> regex;
  // ASCII characters a lead may begin with, in either case when `caseInsensitive`.
  std::array<bool, 128> firstCharacters{};
};

// The leading ASCII letters, digits, underscores and hyphens of the configured prefix, lower-cased.
std::u16string asciiLead(std::string_view text) {
  std::u16string lead;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || !(std::isalnum(byte) || c == '_' || c == '-')) {
      break;
    }
    lead += static_cast<char16_t>(std::tolower(byte));
  }
  return lead;
}

std::vector<CredentialPattern> credentialPatternDefinitions() {
  const std::string tokenEnd(hyphenatedTokenEnd);
  std::vector<CredentialPattern> patterns(5);
  // Private-key blocks of any key type; an unterminated block runs to the end of the text.
  patterns[0].source = R"(-----BEGIN [A-Z ]*PRIVATE KEY-----(?s:.*?)(?:-----END [A-Z ]*PRIVATE KEY-----|$))";
  patterns[0].leads = {u"-----BEGIN "};
  // The service's own tokens, OpenAI-style secret keys, classic and fine-grained GitHub tokens,
  // AWS access key identifiers.
  patterns[1].source =
      R"((?i)\b(?:)" + regexLiteral(BuildConfiguration::apiTokenPrefix) + R"([A-Za-z0-9]{32,}\b)" +
      R"(|sk-[A-Za-z0-9_-]{12,})" + tokenEnd +
      R"(|gh[pousr]_[A-Za-z0-9_]{16,}\b|github_pat_[A-Za-z0-9_]{16,}\b|AKIA[A-Za-z0-9]{16}\b))";
  patterns[1].leads = {asciiLead(BuildConfiguration::apiTokenPrefix), u"sk-", u"gh", u"github_pat_", u"akia"};
  patterns[1].caseInsensitive = true;
  patterns[1].boundaryFirst = true;
  // Stripe secret and restricted keys, Slack tokens, Google API keys.
  patterns[2].source =
      std::string(R"((?i)\b(?:[sr]k_(?:live|test)_[A-Za-z0-9]{16,}\b|xox[abeoprs]-[A-Za-z0-9-]{10,})") +
      tokenEnd + R"(|AIza[A-Za-z0-9_-]{35})" + tokenEnd + ")";
  patterns[2].leads = {u"sk_", u"rk_", u"xox", u"aiza"};
  patterns[2].caseInsensitive = true;
  patterns[2].boundaryFirst = true;
  // JSON Web Tokens in compact form.
  patterns[3].source = R"(\beyJ[A-Za-z0-9_-]{8,}\.eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})";
  patterns[3].leads = {u"eyJ"};
  patterns[3].boundaryFirst = true;
  patterns[3].failureCoversRun = true;
  // Labelled credentials: the label goes together with its value.
  patterns[4].source =
      R"((?im)\b(?:authorization\s*:\s*bearer|api[_ -]?key\s*[:=]|password\s*[:=]|secret\s*[:=])\s*\S+)";
  patterns[4].leads = {u"authorization", u"api", u"password", u"secret"};
  patterns[4].caseInsensitive = true;
  patterns[4].boundaryFirst = true;
  return patterns;
}

// The compiled patterns with a table of the character pairs their matches may begin with, so one
// pass over a text finds the few places worth handing to the regex engine.
struct CredentialPatternSet {
  std::vector<CredentialPattern> patterns;
  // Bit k: pattern k may begin with this pair of ASCII characters (index first * 128 + second).
  std::vector<std::uint8_t> pairMasks = std::vector<std::uint8_t>(128 * 128);
  // Bit k: pattern k may begin with this ASCII character, whatever follows.
  std::array<std::uint8_t, 128> firstMasks{};
  // Patterns whose match may begin with a character outside ASCII (through case folding).
  std::uint8_t foldingMask = 0;
  // Patterns with an empty lead, tried everywhere.
  std::uint8_t everywhereMask = 0;
};

std::u16string caseVariants(char16_t c, bool caseInsensitive) {
  std::u16string variants(1, c);
  if (caseInsensitive && c >= u'a' && c <= u'z') {
    variants += static_cast<char16_t>(c - 0x20);
  }
  return variants;
}

// Compiled once per process; RegexPattern is immutable and safe to share between threads, each
// call making its own matcher. A pattern that fails to compile is thrown, never left out: the
// capture fails rather than store or send text that skipped one of the patterns.
const CredentialPatternSet& credentialPatterns() {
  static const CredentialPatternSet set = [] {
    CredentialPatternSet built;
    for (CredentialPattern& pattern : credentialPatternDefinitions()) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError parseError;
      pattern.regex.reset(
          RegexPattern::compile(UnicodeString::fromUTF8(pattern.source), 0, parseError, status));
      if (U_FAILURE(status) || !pattern.regex) {
        throw std::logic_error("A redaction pattern does not compile: " + pattern.source);
      }
      const auto bit = static_cast<std::uint8_t>(1u << built.patterns.size());
      if (pattern.caseInsensitive) {
        built.foldingMask |= bit;
      }
      for (const std::u16string& lead : pattern.leads) {
        if (lead.empty()) {
          built.everywhereMask |= bit;
          continue;
        }
        for (char16_t first : caseVariants(lead[0], pattern.caseInsensitive)) {
          pattern.firstCharacters[first] = true;
          built.firstMasks[first] |= bit;
          if (lead.size() == 1) {
            for (char16_t second = 0; second < 128; ++second) {
              built.pairMasks[static_cast<std::size_t>(first * 128 + second)] |= bit;
            }
            continue;
          }
          for (char16_t second : caseVariants(lead[1], pattern.caseInsensitive)) {
            built.pairMasks[static_cast<std::size_t>(first * 128 + second)] |= bit;
          }
        }
      }
      built.patterns.push_back(std::move(pattern));
    }
    return built;
  }();
  return set;
}

struct CandidateStart {
  int32_t index;
  std::uint8_t patterns;  // bit k: pattern k may begin here
};

std::vector<CandidateStart> candidateStarts(const CredentialPatternSet& set, const UnicodeString& text) {
  const char16_t* buffer = text.getBuffer();
  const int32_t length = text.length();
  std::vector<CandidateStart> starts;
  for (int32_t index = 0; index < length; ++index) {
    const char16_t first = buffer[index];
    std::uint8_t mask;
    if (first >= 0x80) {
      mask = set.foldingMask;
    } else if (index + 1 < length && buffer[index + 1] < 0x80) {
      mask = set.pairMasks[static_cast<std::size_t>(first * 128 + buffer[index + 1])];
    } else {
      mask = set.firstMasks[first];
    }
    mask |= set.everywhereMask;
    if (mask != 0) {
      starts.push_back({index, mask});
    }
  }
  return starts;
}

const UnicodeString& credentialReplacement() {
  static const UnicodeString text = UnicodeString::fromUTF8(redactedCredential);
  return text;
}

const UnicodeString& cardReplacement() {
  static const UnicodeString text = UnicodeString::fromUTF8(redactedCardNumber);
  return text;
}

bool isAsciiWordCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isTokenCharacter(char16_t c) {
  return isAsciiWordCharacter(c) || c == u'-';
}

char16_t asciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
}

// Whether the full case folding of the code point at `index` begins with `lower`.
bool foldsToStartWith(const char16_t* text, int32_t length, int32_t index, char16_t lower) {
  // A read-only alias: no copy of the text.
  const UChar32 c = UnicodeString(false, text, length).char32At(index);
  UnicodeString one(c);
  one.foldCase();
  return one.length() > 0 && one.charAt(0) == lower;
}

// Whether a match of `pattern` could begin at `index`: a necessary condition only. Characters
// outside ASCII may fold to ASCII letters under case-insensitive matching, so they are left to
// the regex.
bool mayBeginAt(const CredentialPattern& pattern, const char16_t* text, int32_t length, int32_t index) {
  const char16_t first = text[index];
  if (first < 0x80) {
    if (!pattern.firstCharacters[first]) {
      return false;
    }
    if (pattern.boundaryFirst && index > 0 && isAsciiWordCharacter(text[index - 1]) &&
        isAsciiWordCharacter(first)) {
      return false;
    }
  } else if (!pattern.caseInsensitive) {
    return false;
  }
  for (const std::u16string& lead : pattern.leads) {
    bool possible = true;
    for (std::size_t k = 0; k < lead.size(); ++k) {
      const int32_t at = index + static_cast<int32_t>(k);
      if (at >= length) {
        possible = false;
        break;
      }
      const char16_t c = text[at];
      if (!pattern.caseInsensitive) {
        if (c != lead[k]) {
          possible = false;
          break;
        }
      } else if (c >= 0x80) {
        if (k == 0 && !foldsToStartWith(text, length, at, lead[0])) {
          possible = false;
        }
        break;
      } else if (asciiLower(c) != lead[k]) {
        possible = false;
        break;
      }
    }
    if (possible) {
      return true;
    }
  }
  return false;
}

struct Range {
  int32_t begin;
  int32_t end;
};

// Replaces the ranges with `replacement`; the ranges are sorted and do not overlap.
UnicodeString replacingRanges(const UnicodeString& text, const std::vector<Range>& ranges,
                              const UnicodeString& replacement) {
  UnicodeString out;
  int32_t copied = 0;
  for (const Range& range : ranges) {
    out.append(text, copied, range.begin - copied);
    out.append(replacement);
    copied = range.end;
  }
  out.append(text, copied, text.length() - copied);
  return out;
}

// Replaces every match of `pattern` (bit `bit` of the candidate starts), found left to right
// without overlap as a plain scan would find them; false when there was none.
bool replaceMatches(const CredentialPattern& pattern, std::uint8_t bit, UnicodeString& text,
                    const std::vector<CandidateStart>& starts) {
  const bool everywhere = std::any_of(pattern.leads.begin(), pattern.leads.end(),
                                      [](const std::u16string& lead) { return lead.empty(); });
  const int32_t length = text.length();
  const char16_t* buffer = text.getBuffer();
  std::unique_ptr<RegexMatcher> matcher;
  std::vector<Range> matches;
  int32_t next = 0;  // no match may begin before this index
  for (const CandidateStart& start : starts) {
    const int32_t index = start.index;
    if ((start.patterns & bit) == 0 || index < next ||
        (!everywhere && !mayBeginAt(pattern, buffer, length, index))) {
      continue;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher) {
      matcher.reset(pattern.regex->matcher(text, status));
      if (U_FAILURE(status)) {
        return false;
      }
      matcher->useTransparentBounds(true);
      matcher->useAnchoringBounds(false);
    }
    matcher->region(index, length, status);
    const bool found = U_SUCCESS(status) && matcher->lookingAt(status) && U_SUCCESS(status);
    const int32_t end = found ? static_cast<int32_t>(matcher->end(status)) : index;
    if (found && end > index) {
      matches.push_back({index, end});
      next = end;
    } else if (pattern.failureCoversRun && (index == 0 || buffer[index - 1] < 0x80)) {
      // The lead and the boundary before it held, so the rest of the run cannot match either.
      next = index;
      while (next < length && isTokenCharacter(buffer[next])) {
        ++next;
      }
    }
  }
  matcher.reset();
  if (matches.empty()) {
    return false;
  }
  text = replacingRanges(text, matches, credentialReplacement());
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
      const bool wholeRun = first == 0 && last + 1 == groups.size();
      if (count >= minimumCardDigits && groups[last].canEnd &&
          (wholeRun || isCardLayout(groups, first, last)) &&
          passesLuhn(digits, groups[first].firstDigit, count)) {
        out.push_back({groups[first].begin, groups[last].end});
      }
    }
  }
}

// Replaces card numbers in place; false when there was none.
UChar32 codePointAt(const char16_t* text, int32_t length, int32_t index) {
  UChar32 c = text[index];
  if (U16_IS_LEAD(text[index]) && index + 1 < length && U16_IS_TRAIL(text[index + 1])) {
    c = U16_GET_SUPPLEMENTARY(c, text[index + 1]);
  }
  return c;
}

bool redactCards(UnicodeString& text) {
  const int32_t length = text.length();
  const char16_t* buffer = text.getBuffer();
  std::vector<Range> ranges;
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
  }
  if (ranges.empty()) {
    return false;
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  std::vector<Range> merged;
  for (const Range& range : ranges) {
    if (!merged.empty() && range.begin < merged.back().end) {
      merged.back().end = std::max(merged.back().end, range.end);
    } else {
      merged.push_back(range);
    }
  }
  text = replacingRanges(text, merged, cardReplacement());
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
  return recognizedText(recognizer.recognize(image));
}

void sortIntoReadingOrder(std::vector<RecognizedTextBox>& boxes) {
  std::vector<RecognizedTextBox> scratch(boxes.size());
  mergeSort(boxes, scratch, 0, boxes.size());
}

std::string recognizedText(std::vector<RecognizedTextBox> boxes) {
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
  const CredentialPatternSet& set = credentialPatterns();
  std::vector<CandidateStart> starts = candidateStarts(set, working);
  bool changed = false;
  for (std::size_t k = 0; k < set.patterns.size(); ++k) {
    if (replaceMatches(set.patterns[k], static_cast<std::uint8_t>(1u << k), working, starts)) {
      changed = true;
      if (k + 1 < set.patterns.size()) {
        starts = candidateStarts(set, working);
      }
    }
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
