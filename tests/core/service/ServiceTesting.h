#pragma once

#include <optional>
#include <utility>

#include "activity/TallyvaneAPIError.h"
#include "support/ThrownError.h"

namespace tallyvane::testing {

// The TallyvaneAPIError that `call` throws, or nothing when it returns; other exceptions pass.
template <class Call>
std::optional<TallyvaneAPIError> apiErrorOf(Call&& call) {
  return thrownError<TallyvaneAPIError>(std::forward<Call>(call));
}

template <class Call>
std::optional<TallyvaneAPIError::Kind> apiErrorKindOf(Call&& call) {
  const std::optional<TallyvaneAPIError> error = apiErrorOf(std::forward<Call>(call));
  return error ? std::optional(error->kind()) : std::nullopt;
}

}  // namespace tallyvane::testing
