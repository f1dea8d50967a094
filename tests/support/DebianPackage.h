#pragma once

#include <cstddef>
#include <string>

namespace tallyvane::testing {

// A small real Debian package, built with dpkg-deb: the bytes of its .deb. The payload is one file of
// `payloadBytes` bytes that do not compress, so the package is at least that long.
struct DebianPackage {
  std::string name = "tallyvane-activity";
  std::string version;
  std::string architecture;
  std::size_t payloadBytes = 1000;

  // Throws std::runtime_error when dpkg-deb fails.
  std::string build() const;
};

}  // namespace tallyvane::testing
