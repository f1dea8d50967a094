#include "updates/PackageControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/DebianPackage.h"
#include "support/TemporaryFolder.h"

namespace tallyvane {
namespace {

TEST(PackageControlTest, ReadsTheVersionAndArchitectureOfARealPackageAndNothingFromAnythingElse) {
  testing::TemporaryFolder folder;
  testing::DebianPackage package;
  package.name = "some-other-name";
  package.version = "1.2.3~rc1+deb12";
  package.architecture = "arm64";
  std::ofstream(folder / "package with spaces; and $(words).deb", std::ios::binary) << package.build();
  std::ofstream(folder / "plain.deb") << "not a package";

  EXPECT_EQ(PackageControl::read(folder / "package with spaces; and $(words).deb", {}),
            (PackageControl::Fields{"1.2.3~rc1+deb12", "arm64"}));
  EXPECT_EQ(PackageControl::read(folder / "plain.deb", {}), std::nullopt);
  EXPECT_EQ(PackageControl::read(folder / "missing.deb", {}), std::nullopt);
}

TEST(PackageControlTest, ParsesBothFieldsOrNothing) {
  struct Case {
    std::string output;
    std::optional<PackageControl::Fields> fields;
  };
  const std::vector<Case> cases = {
      {"Version: 0.2.0\nArchitecture: amd64\n", PackageControl::Fields{"0.2.0", "amd64"}},
      {"architecture: amd64\r\nVERSION:  0.2.0 \r\n", PackageControl::Fields{"0.2.0", "amd64"}},
      {"Version: 0.2.0\n", std::nullopt},
      {"Architecture: amd64\n", std::nullopt},
      {"Version:\nArchitecture: amd64\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackageControl::parse(c.output), c.fields) << c.output;
}

}  // namespace
}  // namespace tallyvane
