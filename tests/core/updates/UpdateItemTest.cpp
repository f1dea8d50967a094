#include "updates/UpdateItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updates/BuildVersion.h"
#include "updates/DebianVersion.h"

namespace tallyvane {
namespace {

UpdateItem item(std::string build, std::string system = "linux", std::string architecture = "amd64") {
  UpdateItem made;
  made.buildVersion = build;
  made.shortVersion = "0." + build;
  made.system = std::move(system);
  made.architecture = std::move(architecture);
  return made;
}

TEST(UpdateItemTest, BuildVersionsCompareNumberByNumber) {
  const auto version = [](std::string_view text) { return *BuildVersion::parse(text); };
  EXPECT_GT(version("1.10"), version("1.9"));
  EXPECT_GT(version("10"), version("9"));
  EXPECT_EQ(version("2"), version("2.0.0"));
  EXPECT_LT(version("2.0"), version("2.0.1"));
  for (const char* bad : {"", "1.", ".1", "1..2", "-1", "1.2a", "v2", "1 2", "1234567890123456789"}) {
    EXPECT_FALSE(BuildVersion::parse(bad)) << bad;
  }
}

TEST(UpdateItemTest, OffersTheNewestItemForThisSystemOnly) {
  const std::vector<UpdateItem> items = {
      item("9"),      item("12", "linux", "arm64"),
      item("10"),     item("11", "windows"),
      item("10.0.1"), item("1.10x"),
      item("10.0.1"),
  };
  const std::optional<UpdateItem> newest = UpdateItem::newest(items, "linux", "amd64", "8", "0.8");
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->buildVersion, "10.0.1");
  EXPECT_EQ(&*std::find(items.begin(), items.end(), *newest), &items[4]) << "the first of equal builds";

  EXPECT_FALSE(UpdateItem::newest(items, "linux", "amd64", "10.0.1", "0.10.0.1"))
      << "nothing newer than the build";
  EXPECT_FALSE(UpdateItem::newest(items, "linux", "riscv64", "1", "0.1"));
  EXPECT_EQ(UpdateItem::newest(items, "linux", "arm64", "1", "0.1")->buildVersion, "12");
}

TEST(UpdateItemTest, DebianVersionsCompareAsDpkgDoes) {
  const auto version = [](std::string_view text) { return *DebianVersion::parse(text); };
  const struct {
    const char* lower;
    const char* higher;
  } ordered[] = {
      {"1.0~rc1", "1.0"},      {"1.0", "1.0+b1"},
      {"1.0", "1.0-1"},        {"0.9", "0.10"},
      {"2.0", "1:0.1"},        {"0.1", "0.1.0"},
      {"1.0", "1.0a"},         {"0.1.0", "0.1.0.1"},
      {"1.0-1~bpo1", "1.0-1"}, {"1.2.3~rc1+deb12", "1.2.3"},
      {"2.0-1+b1", "2.0-1.1"},
  };
  for (const auto& pair : ordered) {
    EXPECT_LT(version(pair.lower), version(pair.higher)) << pair.lower << " < " << pair.higher;
  }
  EXPECT_EQ(version("1.0"), version("1.00"));
  EXPECT_EQ(version("1.0"), version("1.0-0"));
  for (const char* bad : {"", "v1.0", "1.0 ", "a:1.0", ":1.0", "1:", "1.0-", "1_0", "1.0-a:b", "1.0-a-"}) {
    EXPECT_FALSE(DebianVersion::parse(bad)) << bad;
  }
}

// The running version is 0.5.0, build 5: a higher build alone never offers an older release.
TEST(UpdateItemTest, AnOlderReleaseIsNeverOfferedWhateverItsBuild) {
  const auto offered = [](std::string build, std::string version) {
    UpdateItem made = item(std::move(build));
    made.shortVersion = std::move(version);
    return made;
  };
  const struct {
    const char* name;
    std::vector<UpdateItem> items;
    const char* chosen;  // its build; null: none
  } cases[] = {
      {"an older version with a higher build", {offered("9", "0.4.0")}, nullptr},
      {"a prerelease of the running version", {offered("9", "0.5.0~rc1")}, nullptr},
      {"a genuine newer item beside it", {offered("9", "0.4.0"), offered("6", "0.6.0")}, "6"},
      {"the same version rebuilt", {offered("5.1", "0.5.0")}, "5.1"},
      {"a version no package can carry", {offered("9", "v0.6.0")}, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<UpdateItem> newest = UpdateItem::newest(c.items, "linux", "amd64", "5", "0.5.0");
    EXPECT_EQ(newest ? newest->buildVersion : "none", c.chosen ? c.chosen : "none") << c.name;
  }
}

TEST(UpdateItemTest, TheDisplayVersionFallsBackToTheBuild) {
  UpdateItem bare = item("87");
  EXPECT_EQ(bare.displayVersion(), "0.87");
  bare.shortVersion.clear();
  EXPECT_EQ(bare.displayVersion(), "87");
}

}  // namespace
}  // namespace tallyvane
