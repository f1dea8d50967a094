#pragma once

#include <cstdint>

#include "foundation/Uuid.h"

namespace tallyvane {

// Identifier number n (0 to 65535): its text ends in n in hexadecimal, so a smaller n sorts first
// among identifiers of the same `lead`, which becomes the first byte.
inline Uuid numberedUuid(int n, std::uint8_t lead = 0) {
  Uuid::Bytes bytes{};
  bytes[0] = lead;
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[15] = static_cast<std::uint8_t>(n);
  return Uuid(bytes);
}

}  // namespace tallyvane
