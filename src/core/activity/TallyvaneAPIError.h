#pragma once

#include <optional>
#include <string>

#include "foundation/UserFacingError.h"

namespace tallyvane {

// Every failure of a call to the Tallyvane service.
class TallyvaneAPIError : public UserFacingError {
 public:
  enum class Kind {
    http,
    invalidOrigin,
    missingToken,
    invalidRequest,
    invalidResponse,
    redirectRejected,
    unavailable,
    credentialStorage,
  };

  // `code` is the service's error code when the client knows it, "HTTP_ERROR" otherwise.
  static TallyvaneAPIError http(int status, std::string code,
                                std::optional<double> retryAfter = std::nullopt);
  static TallyvaneAPIError invalidOrigin();
  static TallyvaneAPIError missingToken();
  static TallyvaneAPIError invalidRequest();
  static TallyvaneAPIError invalidResponse();
  static TallyvaneAPIError redirectRejected();
  static TallyvaneAPIError unavailable();
  static TallyvaneAPIError credentialStorage();

  Kind kind() const { return kind_; }
  int status() const { return status_; }                            // http only
  const std::string& code() const { return code_; }                 // http only
  std::optional<double> retryAfter() const { return retryAfter_; }  // http only

 private:
  TallyvaneAPIError(Kind kind, int status, std::string code, std::optional<double> retryAfter);

  Kind kind_;
  int status_ = 0;
  std::string code_;
  std::optional<double> retryAfter_;
};

}  // namespace tallyvane
