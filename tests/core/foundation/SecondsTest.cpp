#include "foundation/Seconds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "activity/RetryPolicy.h"

namespace tallyvane {
namespace {

using std::chrono::nanoseconds;

TEST(SecondsTest, AWaitIsHeldBetweenNothingAndAYearBeforeItBecomesADuration) {
  const double infinity = std::numeric_limits<double>::infinity();
  const Date now = Date::fromUnix(1767603600);  // 2026-01-05
  const nanoseconds year(31'536'000'000'000'000);
  const struct {
    const char* what;
    double seconds;
    nanoseconds expected;
  } cases[] = {
      {"a plain wait", 1.5, nanoseconds(1'500'000'000)},
      {"a negative wait", -3, nanoseconds(0)},
      {"not a number", std::nan(""), nanoseconds(0)},
      {"a year", Seconds::longestWait, year},
      {"infinity", infinity, year},
      {"Retry-After: 99999999999", *RetryPolicy::retryAfter("99999999999", now), year},
      {"Retry-After in the year 9999", *RetryPolicy::retryAfter("Fri, 31 Dec 9999 23:59:59 GMT", now), year},
      {"the largest number", std::numeric_limits<double>::max(), year},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Seconds::waitDuration(c.seconds), c.expected) << c.what;
    EXPECT_EQ(Seconds::clampedWait(c.seconds), std::chrono::duration<double>(c.expected).count()) << c.what;
  }
}

TEST(SecondsTest, WholeSecondsAreCutTowardZeroAndSaturate) {
  constexpr auto largest = std::numeric_limits<std::int64_t>::max();
  constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
  const struct {
    double seconds;
    std::int64_t expected;
  } cases[] = {
      {1.9, 1},           {-1.9, -1},
      {std::nan(""), 0},  {9223372036854775808.0, largest},  // 2^63, one past the largest
      {1e300, largest},   {-9223372036854775808.0, smallest},
      {-1e300, smallest}, {std::numeric_limits<double>::infinity(), largest},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Seconds::whole(c.seconds), c.expected) << c.seconds;
  }
}

}  // namespace
}  // namespace tallyvane
