#include "foundation/Date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tallyvane {
namespace {

TEST(DateTest, ArithmeticSaturatesAtTheDistantEnds) {
  EXPECT_EQ(Date::distantPast() - 86400, Date::distantPast());
  EXPECT_EQ(Date::distantFuture() + 86400, Date::distantFuture());
  EXPECT_EQ(Date(0) + std::numeric_limits<double>::infinity(), Date::distantFuture());
  EXPECT_EQ(Date(5) + std::nan(""), Date(5));
  EXPECT_EQ(Date(5) + 2.5, Date(7.5));
  EXPECT_EQ(Date(7.5) - Date(5), 2.5);
}

TEST(DateTest, ConvertsToUnixAndSystemClock) {
  EXPECT_EQ(Date::fromUnix(0).secondsSinceReferenceDate(), -978307200.0);
  EXPECT_EQ(Date(1.5).unixSeconds(), 978307201.5);
  const Date date(733539723.25);
  EXPECT_EQ(Date::fromSystemClock(date.toSystemClock()), date);
  // Beyond the system clock's few hundred years the conversion clamps instead of overflowing.
  EXPECT_EQ(Date::distantFuture().toSystemClock(),
            std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::time_point::max()) -
                std::chrono::seconds(1));
  EXPECT_LT(Date::distantPast().toSystemClock(), Date(0).toSystemClock());
}

}  // namespace
}  // namespace tallyvane
