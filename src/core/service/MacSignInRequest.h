#pragma once

#include <string>
#include <string_view>

namespace tallyvane {

// One browser sign-in attempt: a proof key for code exchange (RFC 7636, S256) and an
// anti-forgery state. The verifier leaves the application only in the code exchange, the challenge
// and the state only in the authorize URL; none of them is ever stored or logged.
struct MacSignInRequest {
  // 32 random bytes as unpadded base64url: 43 characters.
  std::string verifier;
  // Another 32 random bytes, the same way.
  std::string state;
  // The scheme the callback must arrive on, kept as given (only a lower-case one can ever match).
  std::string callbackScheme;

  bool operator==(const MacSignInRequest&) const = default;

  // Draws the verifier, then the state, from the system's secure random source. Throws
  // TallyvaneAPIError::unavailable() in the unlikely case that the source fails.
  static MacSignInRequest make(std::string callbackScheme);

  // Unpadded base64url of the SHA-256 digest of the verifier: 43 characters.
  std::string challenge() const;

  // <origin>/auth/mac?challenge=...&state=..., followed by &app=dev for the development scheme.
  // `baseURL` is a client's origin in normal form (no path).
  std::string authorizeURL(std::string_view baseURL) const;

  // The code of a callback URL <scheme>://auth/callback?code=...&state=... that answers this
  // attempt. Throws MacSignInError::invalidCallback() for anything but that URL with exactly those
  // two items, a value for each and a code of 43 base64url characters, and
  // MacSignInError::mismatchedState() when the state is not this attempt's (compared in constant
  // time).
  std::string code(std::string_view callbackURL) const;

  // Standard base64 of `bytes` with "+" -> "-", "/" -> "_" and no "=" padding.
  static std::string base64URL(std::string_view bytes);
  // 43 bytes, each an ASCII letter, digit, "-" or "_": the form of a code and of the tokens.
  static bool isCode(std::string_view text);
};

}  // namespace tallyvane
