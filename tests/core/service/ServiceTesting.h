#pragma once

#include <optional>
#include <utility>

#include "activity/TallyvaneAPIError.h"

namespace tallyvane::testing {

// The TallyvaneAPIError that `call` throws, or nothing when it returns; other exceptions pass.
template <class Call>
std::optional<TallyvaneAPIError> apiErrorOf(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const TallyvaneAPIError& error) {
    return error;
  }
  return std::nullopt;
}

template <class Call>
std::optional<TallyvaneAPIError::Kind> apiErrorKindOf(Call&& call) {
  const std::optional<TallyvaneAPIError> error = apiErrorOf(std::forward<Call>(call));
  return error ? std::optional(error->kind()) : std::nullopt;
}

}  // namespace tallyvane::testing
