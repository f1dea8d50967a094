#pragma once

#include <unicode/unistr.h>

namespace tallyvane::CredentialPatterns {

// Replaces every match of the known credential patterns (tokens, keys, passwords in URLs, ...)
// with `replacement`, pattern by pattern, each left to right without overlap; false when nothing
// matched. Thread-safe: the patterns are compiled once per process, and one that fails to compile
// is thrown (the capture fails rather than store or send text that skipped one of them).
bool redact(icu::UnicodeString& text, const icu::UnicodeString& replacement);

}  // namespace tallyvane::CredentialPatterns
