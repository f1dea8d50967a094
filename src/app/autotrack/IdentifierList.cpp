#include "app/autotrack/IdentifierList.h"

#include "foundation/Text.h"

namespace tallyvane::IdentifierList {
namespace {

// Bytes of the line break that starts at `at`, 0 when none does.
std::size_t lineBreakLength(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  const auto next = [&](std::size_t offset) {
    return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0u;
  };
  if (byte == '\r')
    return next(1) == '\n' ? 2 : 1;
  if (byte == '\n' || byte == '\v' || byte == '\f')
    return 1;
  if (byte == 0xC2 && next(1) == 0x85)
    return 2;
  if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9))
    return 3;
  return 0;
}

void add(std::set<std::string>& identifiers, std::string_view piece) {
  std::string identifier = Text::lowercased(Text::trimmingWhitespace(piece));
  if (!identifier.empty())
    identifiers.insert(std::move(identifier));
}

}  // namespace

std::set<std::string> parse(std::string_view text) {
  std::set<std::string> identifiers;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = lineBreakLength(text, at);
    if (length == 0) {
      ++at;
      continue;
    }
    add(identifiers, text.substr(start, at - start));
    at += length;
    start = at;
  }
  add(identifiers, text.substr(start));
  return identifiers;
}

}  // namespace tallyvane::IdentifierList
