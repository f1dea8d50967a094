#pragma once

#include <optional>

#include "foundation/UserFacingError.h"

namespace tallyvane {

// Failures of the AI side: an HTTP failure of the model's endpoint, an answer that breaks its
// form, a missing gateway key, a request that cannot be sent as built.
class ClassificationError : public UserFacingError {
 public:
  enum class Kind { http, invalidResponse, missingKey, invalidRequest };

  static ClassificationError http(int status, std::optional<double> retryAfter = std::nullopt);
  static ClassificationError invalidResponse();
  static ClassificationError missingKey();
  // A header of the request would break its line on the wire (a key holding a line break).
  static ClassificationError invalidRequest();

  Kind kind() const { return kind_; }
  int status() const { return status_; }                            // http only
  std::optional<double> retryAfter() const { return retryAfter_; }  // http only

 private:
  ClassificationError(Kind kind, int status, std::optional<double> retryAfter);

  Kind kind_;
  int status_ = 0;
  std::optional<double> retryAfter_;
};

}  // namespace tallyvane
