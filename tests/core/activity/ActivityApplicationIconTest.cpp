#include "activity/ActivityApplicationIcon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

std::vector<std::uint8_t> bytes(std::size_t count) {
  return std::vector<std::uint8_t>(count, 0xAB);
}

ActivityApplicationIcon icon(std::string bundleId, std::size_t pngBytes) {
  auto made = ActivityApplicationIcon::make(std::move(bundleId), bytes(pngBytes));
  EXPECT_TRUE(made);
  return *made;
}

std::vector<std::size_t> batchSizes(const std::vector<std::vector<ActivityApplicationIcon>>& batches) {
  std::vector<std::size_t> sizes;
  for (const auto& batch : batches) {
    sizes.push_back(batch.size());
  }
  return sizes;
}

TEST(ActivityApplicationIconTest, EncodesStandardBase64WithPadding) {
  const struct {
    std::vector<std::uint8_t> png;
    std::string base64;
  } cases[] = {
      {{'M'}, "TQ=="},
      {{'M', 'a'}, "TWE="},
      {{'M', 'a', 'n'}, "TWFu"},
      {{0xFB, 0xFF, 0xBF}, "+/+/"},
  };
  for (const auto& c : cases) {
    const auto made = ActivityApplicationIcon::make("com.example.app", c.png);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->png(), c.base64);
  }
  EXPECT_EQ(ActivityApplicationIcon::make("Com.Example", bytes(3))->toJson().dump(),
            R"({"bundleId":"Com.Example","png":"q6ur"})");
}

TEST(ActivityApplicationIconTest, RefusesInvalidIdentifiersAndPngSizes) {
  const auto largest = ActivityApplicationIcon::make("com.example.app", bytes(49152));
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->png().size(), 65536u);
  EXPECT_TRUE(ActivityApplicationIcon::make("com.example.app", bytes(10)));  // not a PNG at all
  EXPECT_FALSE(ActivityApplicationIcon::make("com.example.app", bytes(49153)));
  EXPECT_FALSE(ActivityApplicationIcon::make("com.example.app", bytes(0)));
  EXPECT_FALSE(ActivityApplicationIcon::make("com.example.app ", bytes(10)));
}

TEST(ActivityApplicationIconTest, BatchesByCountAndByteBudget) {
  const auto small = [](int count) {
    return std::vector<ActivityApplicationIcon>(static_cast<std::size_t>(count), icon("com.example.app", 3));
  };
  // Each small icon counts 15 identifier bytes plus 4 base64 characters.
  const std::vector<ActivityApplicationIcon> large(4, icon("com.example.app", 49152));
  const struct {
    const char* name;
    std::vector<ActivityApplicationIcon> icons;
    std::int64_t budget;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {"empty", {}, 262144, {}},
      {"thirteen small", small(13), 262144, {12, 1}},
      {"twenty-five small", small(25), 262144, {12, 12, 1}},
      {"four largest", large, 262144, {3, 1}},
      {"exactly the budget", small(3), 57, {3}},
      {"one byte over", small(3), 56, {2, 1}},
      {"large alone between small",
       {icon("com.example.a", 3), icon("com.example.b", 48000), icon("com.example.c", 3)},
       50000,
       {1, 1, 1}},
      {"no budget", small(3), 0, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    const auto batches = ActivityApplicationIcon::batches(c.icons, c.budget);
    EXPECT_EQ(batchSizes(batches), c.sizes) << c.name;
    std::vector<ActivityApplicationIcon> flattened;
    for (const auto& batch : batches) {
      flattened.insert(flattened.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(flattened, c.icons) << c.name;
  }
}

}  // namespace
}  // namespace tallyvane
