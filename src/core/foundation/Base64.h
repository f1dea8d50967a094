#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvane::Base64 {

// Standard base64 (RFC 4648 section 4) with "=" padding and no line breaks.
std::string encode(std::string_view bytes);
// The URL-safe alphabet ("-" and "_") without padding (RFC 4648 section 5).
std::string encodeURLUnpadded(std::string_view bytes);
// The bytes of standard base64 text: a length that is a multiple of four, only the standard
// alphabet, "=" only as the last one or two characters. None for anything else (line breaks,
// spaces, the URL-safe alphabet, missing padding).
std::optional<std::string> decode(std::string_view text);

}  // namespace tallyvane::Base64
