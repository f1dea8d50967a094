#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/StrictJson.h"

namespace tallyvane::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property every input must keep; a broken one is a finding, so stop where the fuzzer sees it.
inline void require(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// Parses the input as JSON the way a service answer or a stored record is parsed; nothing when it
// is not JSON at all (the decoders below never see such text).
inline std::optional<Json> json(std::string_view input) {
  try {
    return StrictJson::parse(input);
  } catch (const JsonFormatError&) {
    return std::nullopt;
  }
}

}  // namespace tallyvane::fuzz
