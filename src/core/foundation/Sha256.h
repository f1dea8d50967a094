#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/StrictJson.h"

namespace tallyvane::Sha256 {

using Digest = std::array<std::uint8_t, 32>;

Digest digest(std::string_view bytes);
// Lowercase hexadecimal of the digest.
std::string hex(std::string_view bytes);
// Whether `text` has the form `hex` gives: 64 characters of 0-9 and a-f.
bool isHex(std::string_view text);

// A content fingerprint: lowercase hex SHA-256 of the value's compact JSON with every object's
// keys sorted. Two values with equal content always give the same fingerprint.
std::string fingerprint(const Json& value);

}  // namespace tallyvane::Sha256
