#pragma once

#include <cstddef>
#include <cstdint>

namespace tallyvane::PixelDigest {

// A fast 64-bit digest of a screenshot's bytes: equal pixels, equal digest; a change of pixels
// changes it but for a vanishing chance. Not for anything an adversary controls the outcome of.
std::uint64_t of(const std::uint8_t* bytes, std::size_t size);

}  // namespace tallyvane::PixelDigest
