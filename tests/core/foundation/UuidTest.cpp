#include "foundation/Uuid.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(UuidTest, WritesUpperCaseAndReadsEitherCase) {
  const auto lower = Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  const auto upper = Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(*lower, *upper);
  EXPECT_EQ(lower->string(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST(UuidTest, RefusesAnythingButTheStrictForm) {
  for (const char* text : {"", "0F8FAD5BD9CB469FA16570867728950E", "{0F8FAD5B-D9CB-469F-A165-70867728950E}",
                           "0F8FAD5B-D9CB-469F-A165-70867728950", "0F8FAD5B-D9CB-469F-A165-70867728950G",
                           "0F8FAD5-BD9CB-469F-A165-70867728950E", " 0F8FAD5B-D9CB-469F-A165-70867728950E",
                           "0F8FAD5B-D9CB-469F-A165-70867728950E "}) {
    EXPECT_FALSE(Uuid::parse(text)) << text;
  }
}

TEST(UuidTest, RandomIdentifiersAreVersionFourAndDistinct) {
  const Uuid a = Uuid::random();
  const Uuid b = Uuid::random();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.string()[14], '4');
  EXPECT_NE(std::string("89AB").find(a.string()[19]), std::string::npos);
}

}  // namespace
}  // namespace tallyvane
