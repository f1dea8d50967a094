#include "support/DebianPackage.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "foundation/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace tallyvane::testing {

std::string DebianPackage::build() const {
  namespace fs = std::filesystem;
  TemporaryFolder scratch;
  const fs::path root = scratch / "root";
  fs::create_directories(root / "DEBIAN");
  fs::create_directories(root / "usr" / "share" / name);
  std::ofstream(root / "DEBIAN" / "control")
      << "Package: " << name << "\nVersion: " << version << "\nArchitecture: " << architecture
      << "\nMaintainer: Tallyvane Developers <support@localhost>\n"
         "Description: a package built by a test\n";
  std::string payload(payloadBytes, '\0');
  std::uint32_t state = 2463534242u;
  for (char& byte : payload) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state);
  }
  std::ofstream(root / "usr" / "share" / name / "payload", std::ios::binary) << payload;
  const fs::path package = scratch / "package.deb";
  const std::optional<ChildProcess::Result> built = ChildProcess::run(
      "/usr/bin/dpkg-deb", {"--root-owner-group", "-Znone", "--build", root.string(), package.string()},
      64 * 1024);
  if (!built || built->exitStatus != 0)
    throw std::runtime_error("dpkg-deb could not build the test package");
  std::ifstream in(package, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tallyvane::testing
