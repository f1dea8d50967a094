#pragma once

#include <cstdint>
#include <exception>
#include <optional>

#include "activity/Observation.h"
#include "foundation/Backoff.h"
#include "foundation/Date.h"

namespace tallyvane {

// When to try a failed service or AI call again. The callers keep their own counters and dates
// and pass them in; nothing here has state, and nothing fails.
namespace ActivitySyncRetryPolicy {

// A wait that starts at 60 seconds (30 doubled once) and doubles per consecutive availability
// failure, up to 3,600 seconds at the seventh.
inline constexpr double baseAvailabilityDelay = 30;
inline constexpr std::int64_t maximumFailureExponent = 7;
inline constexpr double maximumComputedDelay = 3'600;
inline constexpr Backoff availabilityBackoff{baseAvailabilityDelay, maximumComputedDelay};
// The attempt count at which an observation's classification is given up.
inline constexpr std::int64_t givenUpAttempts = 5;

// The service was unreachable: `TallyvaneAPIError::unavailable()` or a NetworkError of a kind that
// says the network or the host could not be reached. Cancellation, TLS failures, HTTP statuses and
// every other error are not.
bool isTransportFailure(const std::exception& error);

// An HTTP 401 or 403 from the service or from the AI endpoint.
bool isAuthenticationFailure(const std::exception& error);

// The wait after an availability failure (HTTP 408, 429 or 5xx of either error type, or a
// transport failure), given the caller's count of consecutive ones; nothing for any other error.
// The service's Retry-After wins when it is longer than the computed wait, and is then not capped.
std::optional<double> availabilityDelay(const std::exception& error, std::int64_t failures);

// Records a failed classification on `observation`: the error's sentence as its failure, and when
// to try again. An availability failure does not use up an attempt; an invalid answer is retried
// after 30 × 2^attempts seconds until the fifth attempt; anything else gives up at once.
void recordFailure(const std::exception& error, Observation& observation, std::int64_t availabilityFailures,
                   Date now);

}  // namespace ActivitySyncRetryPolicy
}  // namespace tallyvane
