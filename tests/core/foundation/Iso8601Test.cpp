#include "foundation/Iso8601.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tallyvane {
namespace {

// 2024-03-31T01:02:03Z
constexpr double sample = 733539723.0;

TEST(Iso8601Test, FormatsUtcWithFlooredMilliseconds) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {sample, "2024-03-31T01:02:03.000Z"},
      {sample + 0.456, "2024-03-31T01:02:03.456Z"},
      {sample + 0.9999, "2024-03-31T01:02:03.999Z"},
      {0.0, "2001-01-01T00:00:00.000Z"},
      {0.0009, "2001-01-01T00:00:00.000Z"},
      {-0.0001, "2000-12-31T23:59:59.999Z"},
      {-0.5, "2000-12-31T23:59:59.500Z"},
      {-26481600.0, "2000-02-29T12:00:00.000Z"},
      {-978307200.0, "1970-01-01T00:00:00.000Z"},
      {Date::distantPast().secondsSinceReferenceDate(), "0000-12-30T00:00:00.000Z"},
      {Date::distantFuture().secondsSinceReferenceDate(), "4001-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Iso8601::format(Date(c.seconds)), c.text) << c.seconds;
  }
}

TEST(Iso8601Test, ThreeDigitTextsRoundTripExactly) {
  // Every millisecond, at a present-day date and one before 2001, where doubles carry little spare
  // precision and flooring alone would turn some ".ddd" into ".ddd - 1".
  for (const char* prefix : {"2024-03-31T01:02:03.", "1999-07-15T10:20:30."}) {
    for (int millis = 0; millis < 1000; ++millis) {
      char digits[12];
      std::snprintf(digits, sizeof digits, "%03d", millis);
      const std::string text = std::string(prefix) + digits + "Z";
      const auto date = Iso8601::parse(text);
      ASSERT_TRUE(date) << text;
      ASSERT_EQ(Iso8601::format(*date), text);
    }
  }
  const auto distantPast = Iso8601::parse("0000-12-30T00:00:00.000Z");
  ASSERT_TRUE(distantPast);
  EXPECT_EQ(*distantPast, Date::distantPast());
}

TEST(Iso8601Test, ParsesWithAndWithoutFractionAndWithOffsets) {
  const struct {
    const char* text;
    double seconds;
  } cases[] = {
      {"2024-03-31T01:02:03Z", sample},
      {"2024-03-31T01:02:03.5Z", sample + 0.5},
      {"2024-03-31T01:02:03.250000Z", sample + 0.25},
      {"2024-03-31T03:02:03+02:00", sample},
      {"2024-03-30T23:32:03.5-01:30", sample + 0.5},
      {"2024-03-31T01:02:03+00:00", sample},
      {"2000-02-29T12:00:00Z", -26481600.0},
  };
  for (const auto& c : cases) {
    const auto date = Iso8601::parse(c.text);
    ASSERT_TRUE(date) << c.text;
    EXPECT_EQ(date->secondsSinceReferenceDate(), c.seconds) << c.text;
  }
}

TEST(Iso8601Test, RefusesEverythingElse) {
  for (const char* text : {"",
                           "2024-03-31",
                           "2024-03-31T01:02Z",
                           "2024-03-31T01:02:03",
                           "2024-03-31 01:02:03Z",
                           "2024-03-31t01:02:03Z",
                           "2024-03-31T01:02:03z",
                           "2024-03-31T01:02:03.Z",
                           "2024-03-31T01:02:03.12",
                           "2024-03-31T01:02:03Zjunk",
                           " 2024-03-31T01:02:03Z",
                           "2024-03-31T01:02:03Z ",
                           "2024-13-01T00:00:00Z",
                           "2024-00-01T00:00:00Z",
                           "2023-02-29T00:00:00Z",
                           "2024-04-31T00:00:00Z",
                           "2024-03-31T24:00:00Z",
                           "2024-03-31T23:60:00Z",
                           "2024-03-31T23:59:60Z",
                           "2024-03-31T01:02:03+0200",
                           "2024-03-31T01:02:03+02",
                           "2024-03-31T01:02:03+24:00",
                           "2024-03-31T01:02:03+02:60",
                           "+2024-03-31T01:02:03Z",
                           "2024-3-31T01:02:03Z",
                           "2024-03-31T01:02:03.-5Z",
                           "２０２４-03-31T01:02:03Z"}) {
    EXPECT_FALSE(Iso8601::parse(text)) << text;
  }
}

}  // namespace
}  // namespace tallyvane
