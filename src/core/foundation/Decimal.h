#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// An exact decimal number for money: a coefficient of at most 38 decimal digits times a power of
// ten. Sums, differences and products are exact while the result fits in 38 significant digits;
// a result that needs more, and every quotient that does not terminate, is rounded to 38
// significant digits with halves away from zero. Binary floating point never enters, so 0.1 + 0.2
// is exactly 0.3 and an amount read as text keeps its value.
//
// Values are held in a canonical form (no trailing zeros in the coefficient, zero unsigned), so
// equal numbers compare equal whatever text or arithmetic produced them: 12.50 == 12.5.
class Decimal {
 public:
  static constexpr int maximumDigits = 38;

  constexpr Decimal() = default;
  explicit Decimal(std::int64_t integer);

  // Plain decimal text: an optional sign, digits with an optional "." (".5" and "5." pass), at
  // least one digit, nothing else (no spaces, no grouping, no exponent). Digits beyond 38
  // significant ones are rounded. Anything else gives nothing.
  static std::optional<Decimal> parse(std::string_view text);

  // Plain notation without exponent: "-12.5", "0.0025", "1500000".
  std::string string() const;

  bool isZero() const { return coefficient_ == 0; }
  bool isNegative() const { return negative_; }

  Decimal operator-() const;
  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  // Throws std::domain_error for a zero divisor.
  Decimal operator/(const Decimal& other) const;
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }

  std::strong_ordering operator<=>(const Decimal& other) const;
  bool operator==(const Decimal& other) const = default;

 private:
  using Coefficient = unsigned __int128;

  Decimal(bool negative, Coefficient coefficient, int exponent);

  bool negative_ = false;
  Coefficient coefficient_ = 0;
  int exponent_ = 0;

  friend struct DecimalArithmetic;
};

}  // namespace tallyvane
