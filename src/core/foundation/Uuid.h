#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tallyvane {

// A 16-byte identifier. Written as upper-case 8-4-4-4-12 text (the file names and the wire
// form); read in either case.
class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // Strict: exactly 36 characters, hyphens at 8, 13, 18, 23, hexadecimal digits elsewhere.
  static std::optional<Uuid> parse(std::string_view text);
  // A version 4 identifier from OpenSSL's random bytes.
  static Uuid random();

  const Bytes& bytes() const { return bytes_; }
  std::string string() const;  // upper case

  // Byte order, which is also the order of the upper-case text, so ties broken by identifier
  // never need to build strings. Compared as two words: stores and reconciliation compare
  // identifiers in their innermost loops.
  std::strong_ordering operator<=>(const Uuid& other) const noexcept { return words() <=> other.words(); }
  bool operator==(const Uuid&) const = default;

  // The identifier as two big-endian 64-bit words, which order like the bytes.
  std::pair<std::uint64_t, std::uint64_t> words() const noexcept {
    std::uint64_t high;
    std::uint64_t low;
    std::memcpy(&high, bytes_.data(), sizeof high);
    std::memcpy(&low, bytes_.data() + sizeof high, sizeof low);
    if constexpr (std::endian::native == std::endian::little) {
      high = __builtin_bswap64(high);
      low = __builtin_bswap64(low);
    }
    return {high, low};
  }

 private:
  Bytes bytes_{};
};

// Where new identifiers come from; tests pass a deterministic one.
using UuidGenerator = std::function<Uuid()>;

}  // namespace tallyvane

template <>
struct std::hash<tallyvane::Uuid> {
  std::size_t operator()(const tallyvane::Uuid& id) const noexcept;
};
