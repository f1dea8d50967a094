#include "foundation/Text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace tallyvane::Text {
namespace {

constexpr char replacementCharacter[] = "\xEF\xBF\xBD";

std::int32_t checkedLength(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw std::length_error("text too long");
  }
  return static_cast<std::int32_t>(text.size());
}

icu::UnicodeString toUnicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), checkedLength(text)));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string result;
  text.toUTF8String(result);
  return result;
}

// Walks the extended grapheme clusters of valid UTF-8, calling `visit(endByteOffset)` for each
// cluster until it returns false. Offsets are UTF-8 byte offsets.
template <class Visit>
void forEachCluster(std::string_view text, Visit visit) {
  if (text.empty()) {
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  // A new iterator per call: iterators carry position state and the core is used from many threads.
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  UText* utext = utext_openUTF8(nullptr, text.data(), checkedLength(text), &status);
  if (U_FAILURE(status)) {
    utext_close(utext);
    throw std::runtime_error("ICU character iterator unavailable");
  }
  iterator->setText(utext, status);
  if (U_SUCCESS(status)) {
    iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
      if (!visit(static_cast<std::size_t>(end))) {
        break;
      }
    }
  }
  iterator.reset();
  utext_close(utext);
  if (U_FAILURE(status)) {
    throw std::runtime_error("ICU character iterator unavailable");
  }
}

// Valid UTF-8 as a view into `text` or into `storage` when `text` needed repair.
std::string_view validView(std::string_view text, std::string& storage) {
  if (isValidUtf8(text)) {
    return text;
  }
  storage = repairUtf8(text);
  return storage;
}

const icu::Normalizer2& nfcNormalizer() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || normalizer == nullptr) {
    throw std::runtime_error("ICU normaliser unavailable");
  }
  return *normalizer;
}

// The user's locale. A process without one (the C or POSIX locale, which ICU reads as
// en_US_POSIX and collates by code point) compares as the root locale does.
icu::Locale collationLocale() {
  const icu::Locale& locale = icu::Locale::getDefault();
  return std::string_view(locale.getVariant()) == "POSIX" ? icu::Locale::getRoot() : locale;
}

const icu::Collator& numericCollator() {
  // Built once and never modified afterwards: ICU collators are safe to share for comparisons.
  static const std::unique_ptr<const icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> created(icu::Collator::createInstance(collationLocale(), status));
    if (U_SUCCESS(status)) {
      created->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
      // Names differing only in case compare equal; the caller decides who wins a tie.
      created->setAttribute(UCOL_STRENGTH, UCOL_SECONDARY, status);
    }
    if (U_FAILURE(status)) {
      throw std::runtime_error("ICU collator unavailable");
    }
    return std::unique_ptr<const icu::Collator>(std::move(created));
  }();
  return *collator;
}

template <class IsTrimmed>
std::string trimming(std::string_view input, IsTrimmed isTrimmed) {
  std::string storage;
  const std::string_view text = validView(input, storage);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = checkedLength(text);
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (!isTrimmed(static_cast<char32_t>(c))) {
      break;
    }
    start = next;
  }
  std::int32_t end = length;
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c = 0;
    c = bytes[--previous];
    if (!U8_IS_SINGLE(c)) {
      c = utf8_prevCharSafeBody(bytes, 0, &previous, c, -1);
    }
    if (!isTrimmed(static_cast<char32_t>(c))) {
      break;
    }
    end = previous;
  }
  return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = checkedLength(bytes);
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) {
      return false;
    }
  }
  return true;
}

std::string repairUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) {
    return std::string(bytes);
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = checkedLength(bytes);
  std::string result;
  result.reserve(bytes.size() + 8);
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    // U8_NEXT consumes one maximal ill-formed subpart at a time and reports it as negative.
    U8_NEXT(data, i, length, c);
    if (c < 0) {
      result += replacementCharacter;
    } else {
      result.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return result;
}

std::string prefixWithinUtf8Bytes(std::string_view input, std::size_t maxBytes) {
  std::string storage;
  const std::string_view text = validView(input, storage);
  if (text.size() <= maxBytes) {
    return std::string(text);
  }
  std::size_t cut = 0;
  forEachCluster(text, [&](std::size_t end) {
    if (end > maxBytes) {
      return false;
    }
    cut = end;
    return true;
  });
  return std::string(text.substr(0, cut));
}

std::string prefixCharacters(std::string_view input, std::size_t maxCharacters) {
  std::string storage;
  const std::string_view text = validView(input, storage);
  std::size_t cut = 0;
  std::size_t count = 0;
  if (maxCharacters > 0) {
    forEachCluster(text, [&](std::size_t end) {
      cut = end;
      return ++count < maxCharacters;
    });
  }
  return std::string(text.substr(0, cut));
}

std::size_t characterCount(std::string_view input) {
  std::string storage;
  const std::string_view text = validView(input, storage);
  std::size_t count = 0;
  forEachCluster(text, [&](std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::vector<std::string> characters(std::string_view input) {
  std::string storage;
  const std::string_view text = validView(input, storage);
  std::vector<std::string> result;
  std::size_t start = 0;
  forEachCluster(text, [&](std::size_t end) {
    result.emplace_back(text.substr(start, end - start));
    start = end;
    return true;
  });
  return result;
}

std::size_t utf16Length(std::string_view input) {
  std::string storage;
  const std::string_view text = validView(input, storage);
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = checkedLength(text);
  std::size_t units = 0;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    units += U16_LENGTH(c);
  }
  return units;
}

std::string nfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString normalized = nfcNormalizer().normalize(toUnicode(text), status);
  if (U_FAILURE(status)) {
    throw std::runtime_error("ICU normalisation failed");
  }
  return toUtf8(normalized);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  return compareCanonical(a, b) == 0;
}

int compareCanonical(std::string_view a, std::string_view b) {
  // Byte order of UTF-8 is code point order.
  const int order = nfc(a).compare(nfc(b));
  return (order > 0) - (order < 0);
}

int compareNumeric(std::string_view a, std::string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order = numericCollator().compare(toUnicode(a), toUnicode(b), status);
  if (U_FAILURE(status)) {
    throw std::runtime_error("ICU collation failed");
  }
  return static_cast<int>(order);
}

bool isWhitespace(char32_t codePoint) {
  return codePoint == U'\t' || u_charType(static_cast<UChar32>(codePoint)) == U_SPACE_SEPARATOR;
}

bool isWhitespaceOrNewline(char32_t codePoint) {
  return isWhitespace(codePoint) || (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 ||
         codePoint == 0x2028 || codePoint == 0x2029;
}

std::string trimmingWhitespace(std::string_view text) {
  return trimming(text, isWhitespace);
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  return trimming(text, isWhitespaceOrNewline);
}

std::string lowercased(std::string_view text) {
  icu::UnicodeString unicode = toUnicode(text);
  unicode.toLower(icu::Locale::getRoot());
  return toUtf8(unicode);
}

}  // namespace tallyvane::Text
