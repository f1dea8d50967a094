#include "activity/ClassificationError.h"

#include <string>

namespace tallyvane {
namespace {

std::string sentence(ClassificationError::Kind kind, int status) {
  switch (kind) {
    case ClassificationError::Kind::http:
      return "Qel request failed (HTTP " + std::to_string(status) + ").";
    case ClassificationError::Kind::invalidResponse:
      return "Qel returned an invalid classification. This interval needs review.";
    case ClassificationError::Kind::missingKey:
      return "Add your Vercel AI Gateway API key to enable classification.";
    case ClassificationError::Kind::invalidRequest:
      return "The classification request couldn’t be sent because it is invalid.";
  }
  return {};
}

}  // namespace

ClassificationError::ClassificationError(Kind kind, int status, std::optional<double> retryAfter)
    : UserFacingError(sentence(kind, status)), kind_(kind), status_(status), retryAfter_(retryAfter) {}

ClassificationError ClassificationError::http(int status, std::optional<double> retryAfter) {
  return ClassificationError(Kind::http, status, retryAfter);
}

ClassificationError ClassificationError::invalidResponse() {
  return ClassificationError(Kind::invalidResponse, 0, std::nullopt);
}

ClassificationError ClassificationError::missingKey() {
  return ClassificationError(Kind::missingKey, 0, std::nullopt);
}

ClassificationError ClassificationError::invalidRequest() {
  return ClassificationError(Kind::invalidRequest, 0, std::nullopt);
}

}  // namespace tallyvane
