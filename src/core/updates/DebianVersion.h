#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// A Debian package version, "[epoch:]upstream[-revision]", in dpkg's order: "1.0~rc1" before
// "1.0", "1.0" before "1.0+b1" and "1.0-1", "0.10" after "0.9", "1:0.1" after "2.0". Versions
// that order equal may be spelt differently ("1.0", "1.00", "1.0-0").
struct DebianVersion {
  std::uint32_t epoch = 0;
  std::string upstream;
  std::string revision;

  // None where dpkg refuses the text as a package's Version: empty, a space anywhere, an epoch that
  // is not a number, an empty upstream or revision, an upstream not starting with a digit, or a
  // character outside letters, digits and ".+~" (with "-" and ":" in the upstream).
  static std::optional<DebianVersion> parse(std::string_view text);

  std::strong_ordering operator<=>(const DebianVersion& other) const;
  bool operator==(const DebianVersion& other) const { return (*this <=> other) == 0; }
};

}  // namespace tallyvane
