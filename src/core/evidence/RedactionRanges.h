#pragma once

#include <cstdint>
#include <vector>

#include <unicode/unistr.h>

namespace tallyvane {

// A stretch of UTF-16 code units that redaction replaces.
struct RedactionRange {
  int32_t begin;
  int32_t end;
};

// `text` with each range replaced by `replacement`; the ranges are sorted and do not overlap.
inline icu::UnicodeString replacingRanges(const icu::UnicodeString& text,
                                          const std::vector<RedactionRange>& ranges,
                                          const icu::UnicodeString& replacement) {
  icu::UnicodeString out;
  int32_t copied = 0;
  for (const RedactionRange& range : ranges) {
    out.append(text, copied, range.begin - copied);
    out.append(replacement);
    copied = range.end;
  }
  out.append(text, copied, text.length() - copied);
  return out;
}

}  // namespace tallyvane
