#include "foundation/Decimal.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

Decimal d(std::string_view text) {
  const std::optional<Decimal> value = Decimal::parse(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(Decimal());
}

TEST(DecimalTest, ParsesPlainDecimalTextOnly) {
  const struct {
    std::string_view text;
    std::optional<std::string> expected;
  } cases[] = {
      {"12.5", "12.5"},
      {"12.50", "12.5"},
      {"-0.0025", "-0.0025"},
      {"+7", "7"},
      {".5", "0.5"},
      {"5.", "5"},
      {"-0", "0"},
      {"1500000", "1500000"},
      {"0007.10", "7.1"},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1e3", std::nullopt},
      {"1,5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Decimal> value = Decimal::parse(c.text);
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text;
    if (value) {
      EXPECT_EQ(value->string(), *c.expected) << c.text;
    }
  }
  // 40 significant digits round to 38, halves away from zero.
  EXPECT_EQ(d("1234567890123456789012345678901234567850").string(),
            "1234567890123456789012345678901234567900");
}

TEST(DecimalTest, ArithmeticIsExactWhereBinaryFloatingPointIsNot) {
  EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
  EXPECT_EQ(d("12.5") * Decimal(360000), Decimal(4500000));
  EXPECT_EQ(Decimal(4500000) / Decimal(360000), d("12.5"));
  EXPECT_EQ(Decimal(0) - Decimal(360000) / Decimal(360000), Decimal(-1));
  EXPECT_EQ(d("99999999999999999999999999999999999999") + Decimal(1),
            d("100000000000000000000000000000000000000"));
  EXPECT_EQ(Decimal(INT64_MIN).string(), "-9223372036854775808");
  EXPECT_EQ((Decimal(1) / Decimal(3)).string(), "0." + std::string(38, '3'));
  EXPECT_EQ((Decimal(2) / Decimal(3)).string(), "0." + std::string(37, '6') + "7");
  EXPECT_EQ((d("-1") / Decimal(8)).string(), "-0.125");
  EXPECT_THROW((void)(Decimal(1) / Decimal()), std::domain_error);
  // Operands 51 digits apart: the smaller one falls below the 38th digit of the sum.
  const Decimal huge = d("1" + std::string(50, '0'));
  EXPECT_EQ(huge + d("0.5"), huge);
  EXPECT_EQ(huge - d("0.5"), huge);
  EXPECT_EQ((huge + d("6" + std::string(12, '0'))).string(),
            "1" + std::string(36, '0') + "1" + std::string(13, '0'));
}

TEST(DecimalTest, OrdersByValue) {
  EXPECT_LT(d("-2"), d("-1.5"));
  EXPECT_LT(d("-0.001"), Decimal());
  EXPECT_LT(d("0.999"), Decimal(1));
  EXPECT_GT(d("100"), d("99.99"));
  EXPECT_EQ(d("1.0") <=> Decimal(1), std::strong_ordering::equal);
}

}  // namespace
}  // namespace tallyvane
