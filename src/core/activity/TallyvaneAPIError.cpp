#include "activity/TallyvaneAPIError.h"

#include "foundation/LinuxWords.h"

#include <utility>

namespace tallyvane {
namespace {

std::string httpSentence(int status) {
  switch (status) {
    case 401:
      return "You\u2019ve been signed out of Tallyvane. Sign in again.";
    case 403:
      return "Tallyvane didn\u2019t allow this in this workspace. Choose another workspace or sign in again.";
    case 429:
      return "Tallyvane is receiving too many requests. Classification will retry later.";
    default:
      return "Tallyvane could not complete the request (HTTP " + std::to_string(status) + ").";
  }
}

std::string sentence(TallyvaneAPIError::Kind kind, int status) {
  using Kind = TallyvaneAPIError::Kind;
  switch (kind) {
    case Kind::http:
      return httpSentence(status);
    case Kind::invalidOrigin:
      return "The Tallyvane service address is not supported.";
    case Kind::missingToken:
      return "Sign in to Tallyvane to use timers and Auto Track.";
    case Kind::invalidRequest:
      return "This activity could not be prepared for classification.";
    case Kind::invalidResponse:
      return "Tallyvane returned an invalid response. This activity needs review.";
    case Kind::redirectRejected:
      return "Tallyvane redirected the request. Reconnect before trying again.";
    case Kind::unavailable:
      return "Tallyvane is temporarily unavailable. Try again later.";
    case Kind::credentialStorage:
      return std::string(LinuxWords::sentence("Couldn\u2019t access your Tallyvane sign-in in Keychain."));
  }
  return {};
}

}  // namespace

TallyvaneAPIError::TallyvaneAPIError(Kind kind, int status, std::string code,
                                     std::optional<double> retryAfter)
    : UserFacingError(sentence(kind, status)),
      kind_(kind),
      status_(status),
      code_(std::move(code)),
      retryAfter_(retryAfter) {}

TallyvaneAPIError TallyvaneAPIError::http(int status, std::string code, std::optional<double> retryAfter) {
  return TallyvaneAPIError(Kind::http, status, std::move(code), retryAfter);
}
TallyvaneAPIError TallyvaneAPIError::invalidOrigin() {
  return TallyvaneAPIError(Kind::invalidOrigin, 0, {}, {});
}
TallyvaneAPIError TallyvaneAPIError::missingToken() {
  return TallyvaneAPIError(Kind::missingToken, 0, {}, {});
}
TallyvaneAPIError TallyvaneAPIError::invalidRequest() {
  return TallyvaneAPIError(Kind::invalidRequest, 0, {}, {});
}
TallyvaneAPIError TallyvaneAPIError::invalidResponse() {
  return TallyvaneAPIError(Kind::invalidResponse, 0, {}, {});
}
TallyvaneAPIError TallyvaneAPIError::redirectRejected() {
  return TallyvaneAPIError(Kind::redirectRejected, 0, {}, {});
}
TallyvaneAPIError TallyvaneAPIError::unavailable() {
  return TallyvaneAPIError(Kind::unavailable, 0, {}, {});
}
TallyvaneAPIError TallyvaneAPIError::credentialStorage() {
  return TallyvaneAPIError(Kind::credentialStorage, 0, {}, {});
}

}  // namespace tallyvane
