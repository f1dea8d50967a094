#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane {

// Splits a body that arrives in chunks into text lines. CR, LF and CRLF each end a line, also when
// a CRLF is split across two chunks; an empty line is an empty text; nothing is trimmed. A line
// keeps at most `maximumLineBytes` bytes of its own (the rest up to its line break is dropped), and
// each line is repaired to valid UTF-8 (every ill-formed sequence becomes U+FFFD).
class LineSplitter {
 public:
  static constexpr std::size_t maximumLineBytes = 4096;

  // Appends the lines that `chunk` completes to `lines`.
  void feed(std::string_view chunk, std::vector<std::string>& lines);
  // The unterminated last line at the end of the body, if it holds any byte.
  std::optional<std::string> finish();

 private:
  std::string buffer_;
  bool afterCarriageReturn_ = false;
};

}  // namespace tallyvane
