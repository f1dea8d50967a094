#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyvane::Ascii {

// Protocol text (schemes, hosts, header names, hexadecimal digits) is compared and lower-cased
// byte by byte in ASCII only; user-visible text goes through foundation/Text instead.

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isAlphanumeric(char c) {
  return isDigit(c) || isAlpha(c);
}
constexpr char toLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// 0-15 for a hexadecimal digit of either case, -1 for anything else.
constexpr int hexDigitValue(char c) {
  if (isDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

inline std::string lowercased(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    c = toLower(c);
  }
  return lowered;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toLower(a[i]) != toLower(b[i]))
      return false;
  }
  return true;
}

constexpr bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace tallyvane::Ascii
