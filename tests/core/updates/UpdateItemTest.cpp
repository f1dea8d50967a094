#include "updates/UpdateItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updates/BuildVersion.h"

namespace tallyvane {
namespace {

UpdateItem item(std::string build, std::string system = "linux", std::string architecture = "amd64") {
  UpdateItem made;
  made.buildVersion = build;
  made.shortVersion = "v" + build;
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
  const std::optional<UpdateItem> newest = UpdateItem::newest(items, "linux", "amd64", "8");
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->buildVersion, "10.0.1");
  EXPECT_EQ(&*std::find(items.begin(), items.end(), *newest), &items[4]) << "the first of equal builds";

  EXPECT_FALSE(UpdateItem::newest(items, "linux", "amd64", "10.0.1")) << "nothing newer than the build";
  EXPECT_FALSE(UpdateItem::newest(items, "linux", "riscv64", "1"));
  EXPECT_EQ(UpdateItem::newest(items, "linux", "arm64", "1")->buildVersion, "12");
}

TEST(UpdateItemTest, TheDisplayVersionFallsBackToTheBuild) {
  UpdateItem bare = item("87");
  EXPECT_EQ(bare.displayVersion(), "v87");
  bare.shortVersion.clear();
  EXPECT_EQ(bare.displayVersion(), "87");
}

}  // namespace
}  // namespace tallyvane
