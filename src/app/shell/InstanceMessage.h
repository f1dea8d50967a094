#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// What a second start of the application asks of the running one: one line of text.
struct InstanceMessage {
  enum class Kind { url, reopen, startNew, stopTimer };

  Kind kind = Kind::reopen;
  std::string url;  // only for `url`

  // The longest line accepted, without its line feed.
  static constexpr std::size_t maxLineBytes = 8 * 1024;

  // The line for this message, ending in a line feed; none when it cannot travel as one line
  // (a URL with a line break or control character, or one too long).
  std::optional<std::string> line() const;

  // The message of one line (without its line feed); none for text that is not UTF-8, too long,
  // or not one of the four forms.
  static std::optional<InstanceMessage> parse(std::string_view line);

  bool operator==(const InstanceMessage&) const = default;
};

}  // namespace tallyvane
