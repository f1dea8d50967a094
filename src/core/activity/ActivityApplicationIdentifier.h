#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// The one rule for an application bundle identifier that may leave this machine: 1 to 255
// characters of ASCII letters, digits, "-", "." and "_", starting with a letter or a digit.
// Nothing is trimmed and case is kept.
namespace ActivityApplicationIdentifier {

inline constexpr std::size_t maximumLength = 255;

bool isValid(std::string_view identifier);
// The identifier unchanged when valid, otherwise nothing.
std::optional<std::string> validated(std::string_view identifier);

}  // namespace ActivityApplicationIdentifier
}  // namespace tallyvane
