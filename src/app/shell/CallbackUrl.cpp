#include "app/shell/CallbackUrl.h"

#include <QUrl>

#include "foundation/Text.h"

namespace tallyvane::CallbackUrl {

namespace {

bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The scheme as a URL defines it: a letter, then letters, digits, "+", "-" or ".", then ":".
std::optional<std::string> lowerScheme(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(text[0]))
    return std::nullopt;
  std::string scheme;
  scheme.reserve(colon);
  for (char c : text.substr(0, colon)) {
    if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
      return std::nullopt;
    scheme.push_back(asciiLower(c));
  }
  return scheme;
}

}  // namespace

std::optional<std::string> accept(std::string_view text, std::string_view callbackScheme) {
  if (!Text::isValidUtf8(text))
    return std::nullopt;
  const auto scheme = lowerScheme(text);
  if (!scheme || *scheme != callbackScheme)
    return std::nullopt;
  const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
  if (!url.isValid())
    return std::nullopt;
  return std::string(text);
}

}  // namespace tallyvane::CallbackUrl
