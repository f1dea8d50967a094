#pragma once

#include <string>
#include <string_view>

#include "foundation/StrictJson.h"

namespace tallyvane {

// A signed-in user: the cookie the service issued at sign-in and the user's identifier. Every
// session that comes from the sign-in exchange or from stored JSON meets `isCookie(cookie)` and
// `isIdentifier(userID)`. The cookie is a secret: it goes into the "Cookie" header and the
// keychain item, never into a log, a label or an error text.
struct TallyvaneSession {
  std::string cookie;
  std::string userID;

  bool operator==(const TallyvaneSession&) const = default;

  // One name=value pair of at most 4096 bytes: the name of ASCII letters, digits, '-', '_' and
  // '.'; the value (after the first '=') of printable ASCII without '"', ';', ',' and '\'.
  static bool isCookie(std::string_view text);
  // 1 to 255 bytes of printable ASCII without the space.
  static bool isIdentifier(std::string_view text);

  // {"cookie": ..., "userID": ...}
  Json toJson() const;
  // A missing or mistyped member throws JsonFormatError; a value that breaks the cookie or
  // identifier rule throws TallyvaneAPIError::invalidResponse().
  static TallyvaneSession fromJson(const Json& json);
};

}  // namespace tallyvane
