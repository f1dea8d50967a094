#include "evidence/PixelDigest.h"

#include <cstring>

namespace tallyvane::PixelDigest {

std::uint64_t of(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  for (; at < size; ++at) {
    hash = (hash ^ bytes[at]) * 0xC4CEB9FE1A85EC53ull;
  }
  return hash;
}

}  // namespace tallyvane::PixelDigest
