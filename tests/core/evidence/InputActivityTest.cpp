#include "evidence/InputActivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tallyvane {
namespace {

TEST(InputActivityTest, PassesFiniteNonNegativeSecondsOnly) {
  const struct {
    double answer;
    std::optional<double> seconds;
  } cases[] = {
      {0, 0},
      {37.5, 37.5},
      {-1, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::nan(""), std::nullopt},
  };
  for (const auto& c : cases) {
    std::int32_t askedState = -1;
    std::uint32_t askedType = 0;
    const auto seconds = InputActivity::secondsSinceLastInput([&](std::int32_t state, std::uint32_t type) {
      askedState = state;
      askedType = type;
      return c.answer;
    });
    EXPECT_EQ(seconds, c.seconds) << c.answer;
    EXPECT_EQ(askedState, 0);
    EXPECT_EQ(askedType, 4'294'967'295u);
  }
}

}  // namespace
}  // namespace tallyvane
