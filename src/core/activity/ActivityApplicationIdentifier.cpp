#include "activity/ActivityApplicationIdentifier.h"

namespace tallyvane::ActivityApplicationIdentifier {
namespace {

// Locale-free on purpose: std::isalnum would let a locale widen the set.
bool isAsciiAlphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool isValid(std::string_view identifier) {
  // Every accepted character is one ASCII byte, so counting bytes counts characters.
  if (identifier.empty() || identifier.size() > maximumLength || !isAsciiAlphanumeric(identifier.front())) {
    return false;
  }
  for (const char c : identifier) {
    if (!isAsciiAlphanumeric(c) && c != '-' && c != '.' && c != '_') {
      return false;
    }
  }
  return true;
}

std::optional<std::string> validated(std::string_view identifier) {
  if (!isValid(identifier)) {
    return std::nullopt;
  }
  return std::string(identifier);
}

}  // namespace tallyvane::ActivityApplicationIdentifier
