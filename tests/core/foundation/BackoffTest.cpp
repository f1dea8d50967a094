#include "foundation/Backoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace tallyvane {
namespace {

TEST(BackoffTest, DoublesUpToTheCapAndYieldsToAUsableRetryAfter) {
  const Backoff backoff{30, 900, 86400};
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    std::int64_t exponent;
    std::optional<double> retryAfter;
    double expected;
  } cases[] = {
      {0, std::nullopt, 30},  {3, std::nullopt, 240},
      {5, std::nullopt, 900}, {1'000'000, std::nullopt, 900},
      {1, 100, 100},          {1, 10, 60},
      {0, 200'000, 86400},    {0, -5, 30},
      {0, std::nan(""), 30},  {0, infinity, 30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backoff.delay(c.exponent, c.retryAfter), c.expected) << c.exponent;
  }
  // Without a cap of its own, a server's wait is taken up to the longest wait the program
  // schedules.
  EXPECT_EQ((Backoff{30, 3600}.delay(2, 1e6)), 1e6);
  EXPECT_EQ((Backoff{30, 3600}.delay(2, 99999999999.0)), Seconds::longestWait);
}

}  // namespace
}  // namespace tallyvane
