#pragma once

#include <string>
#include <string_view>

namespace tallyvane::Base64 {

// Standard base64 (RFC 4648 section 4) with "=" padding and no line breaks.
std::string encode(std::string_view bytes);
// The URL-safe alphabet ("-" and "_") without padding (RFC 4648 section 5).
std::string encodeURLUnpadded(std::string_view bytes);

}  // namespace tallyvane::Base64
