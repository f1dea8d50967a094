#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvane::CallbackUrl {

// The text of a sign-in callback when `text` is a URL whose scheme, compared in lower case,
// equals `callbackScheme` (itself lower case); none for text that is not UTF-8, is no URL, has
// no scheme or has another scheme. The text is kept as it came: the code it carries is checked
// later against the pending request.
std::optional<std::string> accept(std::string_view text, std::string_view callbackScheme);

}  // namespace tallyvane::CallbackUrl
