#pragma once

#include <exception>
#include <optional>
#include <string_view>

#include "foundation/Date.h"

namespace tallyvane {

// Waits before a failed call is tried again.
namespace RetryPolicy {

// Reads a Retry-After header value: a decimal number of seconds (negative waits become 0) or an
// HTTP date ("Wed, 21 Oct 2015 07:28:00 GMT"; a past date gives 0). Anything else, and an absent
// value, gives nothing. There is no upper bound: callers cap the wait themselves.
std::optional<double> retryAfter(std::optional<std::string_view> value, Date now);

// Back-off for a failed AI call at `attempt` (counted from 0): 30 s doubling per attempt for at
// most five attempts, or the server's longer Retry-After. Nothing when the failure is not worth
// retrying (answers that broke their form, client errors, service errors, unknown errors).
std::optional<double> delay(const std::exception& error, int attempt);
std::optional<double> delay(std::exception_ptr error, int attempt);

}  // namespace RetryPolicy
}  // namespace tallyvane
