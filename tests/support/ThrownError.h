#pragma once

#include <optional>
#include <utility>

namespace tallyvane::testing {

// The `Error` that `call` throws, or nothing when it returns. Any other exception passes on.
template <class Error, class Call>
std::optional<Error> thrownError(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const Error& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace tallyvane::testing
