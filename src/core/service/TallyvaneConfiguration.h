#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallyvane::TallyvaneConfiguration {

// The service origin the application starts with: the argument after a single "--server"
// (exact, case-sensitive; "--server=..." is not recognised), else `configuredValue` (the build's
// server setting), else the production origin. Two or more "--server" arguments, a missing
// value, or an origin the origin rules refuse throw TallyvaneAPIError::invalidOrigin().
// `arguments` are the process's launch arguments, program path first.
std::string serverURL(const std::vector<std::string>& arguments,
                      const std::optional<std::string>& configuredValue);

}  // namespace tallyvane::TallyvaneConfiguration
