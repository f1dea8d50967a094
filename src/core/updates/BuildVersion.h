#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tallyvane {

// A build version: whole numbers separated by dots ("87", "1.4.2"), compared part by part as
// numbers, a missing part counting as 0 ("1.10" is newer than "1.9"; "2" and "2.0" are equal).
struct BuildVersion {
  std::vector<std::uint64_t> parts;

  // None for anything else: an empty part, a sign, a letter, more than 18 digits in a part.
  static std::optional<BuildVersion> parse(std::string_view text);

  std::strong_ordering operator<=>(const BuildVersion& other) const;
  bool operator==(const BuildVersion& other) const { return (*this <=> other) == 0; }
};

}  // namespace tallyvane
