#pragma once

#include <cstdint>

#include "foundation/Uuid.h"

namespace tallyvane::bench {

// Deterministic version 4 identifiers for benchmark fixtures. The leading bytes are spread so
// that identifiers do not sort in creation order; `kind` keeps families of records apart.
inline Uuid sequentialID(std::uint32_t n, std::uint8_t kind) {
  Uuid::Bytes bytes{};
  const std::uint32_t mixed = n * 2654435761u;
  bytes[0] = static_cast<std::uint8_t>(mixed >> 24);
  bytes[1] = static_cast<std::uint8_t>(mixed >> 16);
  bytes[2] = static_cast<std::uint8_t>(mixed >> 8);
  bytes[3] = static_cast<std::uint8_t>(mixed);
  bytes[6] = 0x40;
  bytes[8] = 0x80;
  bytes[12] = kind;
  bytes[13] = static_cast<std::uint8_t>(n >> 16);
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[15] = static_cast<std::uint8_t>(n);
  return Uuid(bytes);
}

}  // namespace tallyvane::bench
