#include "service/TallyvaneSession.h"

#include <algorithm>

#include "activity/TallyvaneAPIError.h"

namespace tallyvane {
namespace {

bool isCookieNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

bool isCookieValueCharacter(char c) {
  return c >= 0x21 && c <= 0x7e && c != '"' && c != ';' && c != ',' && c != '\\';
}

}  // namespace

bool TallyvaneSession::isCookie(std::string_view text) {
  if (text.size() > 4096) {
    return false;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return false;
  }
  const std::string_view name = text.substr(0, equals);
  const std::string_view value = text.substr(equals + 1);
  return !name.empty() && !value.empty() && std::all_of(name.begin(), name.end(), isCookieNameCharacter) &&
         std::all_of(value.begin(), value.end(), isCookieValueCharacter);
}

bool TallyvaneSession::isIdentifier(std::string_view text) {
  return !text.empty() && text.size() <= 255 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x21 && c <= 0x7e; });
}

Json TallyvaneSession::toJson() const {
  return Json{{"cookie", cookie}, {"userID", userID}};
}

TallyvaneSession TallyvaneSession::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  TallyvaneSession session{StrictJson::requiredString(json, "cookie"),
                           StrictJson::requiredString(json, "userID")};
  if (!isCookie(session.cookie) || !isIdentifier(session.userID)) {
    throw TallyvaneAPIError::invalidResponse();
  }
  return session;
}

}  // namespace tallyvane
