#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::Text {

// All text is UTF-8. Everything that counts, cuts, compares, trims or lower-cases characters goes
// through these functions, which use ICU's extended grapheme clusters and normalisation.

// Valid UTF-8 unchanged; otherwise each maximal ill-formed subpart becomes one U+FFFD.
std::string repairUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

// The longest prefix of whole grapheme clusters that fits in `maxBytes` UTF-8 bytes.
std::string prefixWithinUtf8Bytes(std::string_view text, std::size_t maxBytes);
// The first `maxCharacters` grapheme clusters.
std::string prefixCharacters(std::string_view text, std::size_t maxCharacters);
// Number of extended grapheme clusters ("characters" as a user counts them).
std::size_t characterCount(std::string_view text);
// The extended grapheme clusters in order; joined they give the (repaired) text back.
std::vector<std::string> characters(std::string_view text);
// Number of UTF-16 code units (the length limits of the service's answers).
std::size_t utf16Length(std::string_view text);

// Canonical equivalence: equal after NFC normalisation.
bool canonicallyEqual(std::string_view a, std::string_view b);
// Orders by the NFC forms' code points; 0 when canonically equal.
int compareCanonical(std::string_view a, std::string_view b);
// Collation in the user's locale, numeric and case-insensitive, for names shown in lists
// ("Workspace 9" before "Workspace 10"; "Alpha" and "alpha" compare equal).
int compareNumeric(std::string_view a, std::string_view b);

// Trim sets: "white space" is Unicode Zs plus tab; "white space and newlines" also holds the
// line and paragraph separators, LF, VT, FF, CR and NEL.
std::string trimmingWhitespace(std::string_view text);
std::string trimmingWhitespaceAndNewlines(std::string_view text);
bool isWhitespace(char32_t codePoint);
bool isWhitespaceOrNewline(char32_t codePoint);

// Locale-independent lower case (ICU root locale).
std::string lowercased(std::string_view text);

// NFC form.
std::string nfc(std::string_view text);

}  // namespace tallyvane::Text
