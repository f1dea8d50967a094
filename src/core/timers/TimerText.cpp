#include "timers/TimerText.h"

#include <unicode/utf8.h>

#include <vector>

#include "foundation/Text.h"

namespace tallyvane::TimerText {
namespace {

// A line break always forms a cluster of its own (CR LF together), so splitting at these scalars
// splits at whole characters.
bool isLineBreak(UChar32 c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string joinedLines(std::string_view input) {
  const std::string text = Text::repairUtf8(input);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::string result;
  std::string piece;
  const auto flush = [&] {
    if (!piece.empty()) {
      if (!result.empty()) {
        result.push_back(' ');
      }
      result += piece;
      piece.clear();
    }
  };
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (isLineBreak(c)) {
      flush();
    } else {
      piece.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
  }
  flush();
  return result;
}

std::string twoDigits(std::int64_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::string title(const std::optional<std::string>& note, std::string_view projectName) {
  if (note) {
    std::string trimmed = Text::trimmingWhitespaceAndNewlines(*note);
    if (!trimmed.empty()) {
      return trimmed;
    }
  }
  return std::string(projectName);
}

std::string menuItem(std::string_view text, std::size_t limit) {
  limit = std::max<std::size_t>(limit, 1);
  std::string line = joinedLines(text);
  if (Text::characterCount(line) <= limit) {
    return line;
  }
  return Text::trimmingWhitespace(Text::prefixCharacters(line, limit - 1)) + "\u2026";
}

std::string duration(std::int64_t seconds) {
  if (seconds < 0) {
    return "0m";
  }
  if (seconds < 3600) {
    return std::to_string(seconds / 60) + "m";
  }
  return std::to_string(seconds / 3600) + "h " + std::to_string((seconds / 60) % 60) + "m";
}

std::string clock(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(seconds, 0);
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 - hours * 60;
  const std::int64_t secs = seconds - (seconds / 60) * 60;
  return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs);
}

}  // namespace tallyvane::TimerText
