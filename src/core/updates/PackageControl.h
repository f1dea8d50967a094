#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tallyvane::PackageControl {

// The control fields of a Debian package that say which build it is and what it runs on.
struct Fields {
  std::string version;
  std::string architecture;

  bool operator==(const Fields&) const = default;
};

// The program that reads them: dpkg's own reader of .deb archives, present wherever a .deb installs.
inline constexpr std::string_view reader = "/usr/bin/dpkg-deb";

// Reads `package`'s Version and Architecture with `dpkg-deb --field`, run as a child process with
// the path as one argument (no shell). None when it is no package dpkg-deb can read or either field
// is missing. A stop throws Cancelled. Blocking; any thread.
std::optional<Fields> read(const std::filesystem::path& package, std::stop_token stop);

// The fields in what `dpkg-deb --field <package> Version Architecture` prints: one "Name: value"
// line each, names in any case. None when either is missing or empty.
std::optional<Fields> parse(std::string_view output);

}  // namespace tallyvane::PackageControl
