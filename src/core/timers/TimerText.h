#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvane::TimerText {

// The longest note, in characters after trimming, with which a timer may be started.
inline constexpr std::size_t maximumNoteLength = 500;

// The trimmed note when it holds anything, else the project name unchanged.
std::string title(const std::optional<std::string>& note, std::string_view projectName);

// The text on one menu line: line breaks (runs of them included) become one space, leading and
// trailing ones vanish; a result longer than `limit` characters keeps its first `limit` - 1
// characters, without trailing white space, and "…". A limit below 1 is treated as 1.
std::string menuItem(std::string_view text, std::size_t limit);

// "0m" .. "59m", then "1h 0m", "25h 0m"; negative spans read as 0m.
std::string duration(std::int64_t seconds);

// "00:00:59", "01:01:01", "100:00:00"; negative spans read as 0.
std::string clock(std::int64_t seconds);

}  // namespace tallyvane::TimerText
