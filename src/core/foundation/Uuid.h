#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

  auto operator<=>(const Uuid&) const = default;
  bool operator==(const Uuid&) const = default;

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
