#include "evidence/CredentialPatterns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/regex.h>
#include <unicode/uchar.h>

#include "BuildConfiguration.h"
#include "evidence/RedactionRanges.h"

namespace tallyvane::CredentialPatterns {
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

// What may stand before a pattern's lead, as the pattern's opening demands.
enum class LeadStart {
  anywhere,
  // The pattern opens with \b: a lead preceded by an ASCII word character cannot match.
  wordBoundary,
  // The pattern opens with (?<![^\W_]), so that a label may be one part of a longer name joined
  // by an underscore: a lead preceded by an ASCII letter or digit cannot match.
  namePart,
};

// A compiled credential pattern with what a match must begin with. Trying the regex only where a
// match can begin keeps redaction fast on ordinary text; the regex alone decides what matches.
struct CredentialPattern {
  std::string source;
  // Every match begins with one of these ASCII texts (lower case when `caseInsensitive`).
  std::vector<std::u16string> leads;
  bool caseInsensitive = false;
  LeadStart leadStart = LeadStart::anywhere;
  // After a failed attempt that began inside a run of token characters, no later start in the
  // same run can match (the run's end is where the pattern must continue). Without this a text
  // of many short runs costs quadratic time.
  bool failureCoversRun = false;
  // The capture group a match replaces; 0 for the whole match.
  int32_t replacedGroup = 0;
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

// The labels a credential's name may hold as one of its parts: "DB_PASSWORD", "client.secret",
// "x-api-key", "GITHUB_TOKEN".
constexpr std::string_view credentialLabel = R"((?:api[_ -]?key|password|passwd|secret|token))";
// The parts of a name after its label ("AWS_SECRET_ACCESS_KEY", "PASSWORD_FILE"). At most eight:
// each label of a name looks no further ahead, so a long name made of labels costs linear time.
//
// Here and below a quantifier is possessive (never gives back) where what must follow cannot begin
// with what it took (a name's part, white space, a quoted value's characters): a failed attempt
// ends at once instead of trying every shorter run again.
constexpr std::string_view laterNameParts = R"((?:[._-][a-z0-9]++){0,8}+)";
// A value in quotes runs to its closing quote on the same line (a backslash escapes the character
// after it); any other value is the run up to the next white space.
constexpr std::string_view labelledValue = R"((?:"(?:[^"\\\r\n]|\\.)*+"|'(?:[^'\\\r\n]|\\.)*+'|\S+))";

constexpr std::size_t patternCount = 7;
// The pre-filter keeps one bit per pattern in a byte.
static_assert(patternCount <= 8);

std::vector<CredentialPattern> credentialPatternDefinitions() {
  const std::string tokenEnd(hyphenatedTokenEnd);
  const std::string label(credentialLabel);
  const std::string laterParts(laterNameParts);
  const std::string value(labelledValue);
  std::vector<CredentialPattern> patterns(patternCount);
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
  patterns[1].leadStart = LeadStart::wordBoundary;
  // Stripe secret and restricted keys, Slack tokens, Google API keys.
  patterns[2].source =
      std::string(R"((?i)\b(?:[sr]k_(?:live|test)_[A-Za-z0-9]{16,}\b|xox[abeoprs]-[A-Za-z0-9-]{10,})") +
      tokenEnd + R"(|AIza[A-Za-z0-9_-]{35})" + tokenEnd + ")";
  patterns[2].leads = {u"sk_", u"rk_", u"xox", u"aiza"};
  patterns[2].caseInsensitive = true;
  patterns[2].leadStart = LeadStart::wordBoundary;
  // JSON Web Tokens in compact form.
  patterns[3].source = R"(\beyJ[A-Za-z0-9_-]{8,}\.eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})";
  patterns[3].leads = {u"eyJ"};
  patterns[3].leadStart = LeadStart::wordBoundary;
  patterns[3].failureCoversRun = true;
  // The password of a URL's user information ("postgres://app:hunter2@db"), alone: up to the last
  // "@" before the path, query or fragment.
  patterns[4].source = R"((?<=[A-Za-z0-9])://[^\s/?#@:]*+:([^\s/?#]+)@)";
  patterns[4].leads = {u"://"};
  patterns[4].replacedGroup = 1;
  // Labelled credentials in a URL's query ("?access_token=...&state=..."): the value ends at the
  // next parameter or the fragment. The name's parts before the label stay.
  patterns[5].source = R"((?i)[?&](?:[a-z0-9]++[._-]){0,8}?()" + label + laterParts + R"(=[^&#\s]*))";
  patterns[5].leads = {u"?", u"&"};
  patterns[5].replacedGroup = 1;
  // Labelled credentials: the label goes together with its value, the name's parts before the
  // label stay ("DB_PASSWORD=x" keeps "DB_"). The name may be quoted as a key. "authorization"
  // takes a value that begins with "bearer", or such a value in quotes.
  const std::string bearerValue =
      R"((?:"bearer\b(?:[^"\\\r\n]|\\.)*+"|'bearer\b(?:[^'\\\r\n]|\\.)*+'|["']?bearer\s*+)" + value + ")";
  patterns[6].source = R"((?i)(?<![^\W_])(?:authorization)" + laterParts + R"(["']?\s*+:\s*+)" + bearerValue +
                       "|" + label + laterParts + R"(["']?\s*+(?:=>|[:=])\s*+)" + value + ")";
  patterns[6].leads = {u"authorization", u"api", u"password", u"passwd", u"secret", u"token"};
  patterns[6].caseInsensitive = true;
  patterns[6].leadStart = LeadStart::namePart;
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

bool isAsciiLetterOrDigit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isAsciiWordCharacter(char16_t c) {
  return isAsciiLetterOrDigit(c) || c == u'_';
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
    if (index > 0 && pattern.leadStart == LeadStart::wordBoundary && isAsciiWordCharacter(text[index - 1]) &&
        isAsciiWordCharacter(first)) {
      return false;
    }
    if (index > 0 && pattern.leadStart == LeadStart::namePart && isAsciiLetterOrDigit(text[index - 1])) {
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

// Replaces every match of `pattern` (bit `bit` of the candidate starts), found left to right
// without overlap as a plain scan would find them; false when there was none.
bool replaceMatches(const CredentialPattern& pattern, std::uint8_t bit, UnicodeString& text,
                    const std::vector<CandidateStart>& starts, const UnicodeString& replacement) {
  const bool everywhere = std::any_of(pattern.leads.begin(), pattern.leads.end(),
                                      [](const std::u16string& lead) { return lead.empty(); });
  const int32_t length = text.length();
  const char16_t* buffer = text.getBuffer();
  std::unique_ptr<RegexMatcher> matcher;
  std::vector<RedactionRange> matches;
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
      const auto begin = static_cast<int32_t>(matcher->start(pattern.replacedGroup, status));
      const auto stop = static_cast<int32_t>(matcher->end(pattern.replacedGroup, status));
      if (U_SUCCESS(status) && begin >= 0 && stop > begin) {
        matches.push_back({begin, stop});
      }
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
  text = replacingRanges(text, matches, replacement);
  return true;
}

}  // namespace

bool redact(UnicodeString& text, const UnicodeString& replacement) {
  const CredentialPatternSet& set = credentialPatterns();
  std::vector<CandidateStart> starts = candidateStarts(set, text);
  bool changed = false;
  for (std::size_t k = 0; k < set.patterns.size(); ++k) {
    if (replaceMatches(set.patterns[k], static_cast<std::uint8_t>(1u << k), text, starts, replacement)) {
      changed = true;
      if (k + 1 < set.patterns.size()) {
        starts = candidateStarts(set, text);
      }
    }
  }
  return changed;
}

}  // namespace tallyvane::CredentialPatterns
