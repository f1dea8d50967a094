#include "service/ActivitySyncRetryPolicy.h"

#include <algorithm>
#include <cmath>

#include "activity/ClassificationError.h"
#include "activity/TallyvaneAPIError.h"
#include "foundation/NetworkError.h"

namespace tallyvane::ActivitySyncRetryPolicy {
namespace {

struct HttpFailure {
  int status;
  std::optional<double> retryAfter;
};

std::optional<HttpFailure> httpFailure(const std::exception& error) {
  if (const auto* api = dynamic_cast<const TallyvaneAPIError*>(&error)) {
    if (api->kind() == TallyvaneAPIError::Kind::http) {
      return HttpFailure{api->status(), api->retryAfter()};
    }
  } else if (const auto* ai = dynamic_cast<const ClassificationError*>(&error)) {
    if (ai->kind() == ClassificationError::Kind::http) {
      return HttpFailure{ai->status(), ai->retryAfter()};
    }
  }
  return std::nullopt;
}

bool isInvalidResponse(const std::exception& error) {
  if (const auto* api = dynamic_cast<const TallyvaneAPIError*>(&error)) {
    return api->kind() == TallyvaneAPIError::Kind::invalidResponse;
  }
  if (const auto* ai = dynamic_cast<const ClassificationError*>(&error)) {
    return ai->kind() == ClassificationError::Kind::invalidResponse;
  }
  return false;
}

}  // namespace

bool isTransportFailure(const std::exception& error) {
  if (const auto* api = dynamic_cast<const TallyvaneAPIError*>(&error)) {
    return api->kind() == TallyvaneAPIError::Kind::unavailable;
  }
  if (const auto* network = dynamic_cast<const NetworkError*>(&error)) {
    using Code = NetworkError::Code;
    switch (network->code()) {
      case Code::timedOut:
      case Code::notConnectedToInternet:
      case Code::networkConnectionLost:
      case Code::cannotConnectToHost:
      case Code::cannotFindHost:
      case Code::dnsLookupFailed:
      case Code::dataNotAllowed:
      case Code::internationalRoamingOff:
      case Code::callIsActive:
      case Code::resourceUnavailable:
        return true;
      default:
        return false;
    }
  }
  return false;
}

bool isAuthenticationFailure(const std::exception& error) {
  const std::optional<HttpFailure> http = httpFailure(error);
  return http && (http->status == 401 || http->status == 403);
}

std::optional<double> availabilityDelay(const std::exception& error, std::int64_t failures) {
  std::optional<double> retryAfter;
  if (const std::optional<HttpFailure> http = httpFailure(error)) {
    const int status = http->status;
    if (status != 408 && status != 429 && (status < 500 || status > 599)) {
      return std::nullopt;
    }
    retryAfter = http->retryAfter;
  } else if (!isTransportFailure(error)) {
    return std::nullopt;
  }
  const std::int64_t exponent = std::min(std::max<std::int64_t>(failures, 1), maximumFailureExponent);
  return availabilityBackoff.delay(exponent, retryAfter);
}

void recordFailure(const std::exception& error, Observation& observation, std::int64_t availabilityFailures,
                   Date now) {
  observation.failure = std::string(error.what());
  if (const std::optional<double> delay = availabilityDelay(error, availabilityFailures)) {
    observation.attempts = std::max<std::int64_t>(observation.attempts - 1, 0);
    observation.nextAttempt = now + *delay;
  } else if (isInvalidResponse(error) && observation.attempts <= givenUpAttempts - 1) {
    // At most four doublings here, well under the cap.
    observation.nextAttempt =
        now + availabilityBackoff.delay(std::max<std::int64_t>(observation.attempts, 0));
  } else {
    observation.attempts = givenUpAttempts;
    observation.nextAttempt.reset();
  }
}

}  // namespace tallyvane::ActivitySyncRetryPolicy
