#include "foundation/Decimal.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <tuple>

namespace tallyvane {
namespace {

using U128 = unsigned __int128;

// An unsigned 256-bit integer: enough for a product of two 38-digit coefficients, or one
// coefficient widened by 38 more digits, before the result is rounded back to 38 digits.
struct Wide {
  std::array<std::uint64_t, 4> limbs{};  // least significant first

  static Wide from(U128 value) {
    Wide w;
    w.limbs[0] = static_cast<std::uint64_t>(value);
    w.limbs[1] = static_cast<std::uint64_t>(value >> 64);
    return w;
  }

  bool isZero() const { return limbs[0] == 0 && limbs[1] == 0 && limbs[2] == 0 && limbs[3] == 0; }
  bool fitsU128() const { return limbs[2] == 0 && limbs[3] == 0; }
  U128 low() const { return (static_cast<U128>(limbs[1]) << 64) | limbs[0]; }

  friend std::strong_ordering operator<=>(const Wide& a, const Wide& b) {
    for (std::size_t i = 4; i-- > 0;) {
      if (a.limbs[i] != b.limbs[i]) {
        return a.limbs[i] <=> b.limbs[i];
      }
    }
    return std::strong_ordering::equal;
  }

  void multiplySmall(std::uint64_t factor) {
    U128 carry = 0;
    for (auto& limb : limbs) {
      const U128 product = static_cast<U128>(limb) * factor + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
  }
  // Returns the remainder.
  std::uint64_t divideSmall(std::uint64_t divisor) {
    U128 remainder = 0;
    for (std::size_t i = 4; i-- > 0;) {
      const U128 current = (remainder << 64) | limbs[i];
      limbs[i] = static_cast<std::uint64_t>(current / divisor);
      remainder = current % divisor;
    }
    return static_cast<std::uint64_t>(remainder);
  }
  void add(const Wide& other) {
    U128 carry = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const U128 sum = static_cast<U128>(limbs[i]) + other.limbs[i] + carry;
      limbs[i] = static_cast<std::uint64_t>(sum);
      carry = sum >> 64;
    }
  }
  // Requires *this >= other.
  void subtract(const Wide& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint64_t a = limbs[i];
      const std::uint64_t b = other.limbs[i];
      limbs[i] = a - b - borrow;
      borrow = (a < b || (a == b && borrow)) ? 1 : 0;
    }
  }
  void shiftLeftOne() {
    for (std::size_t i = 3; i > 0; --i) {
      limbs[i] = (limbs[i] << 1) | (limbs[i - 1] >> 63);
    }
    limbs[0] <<= 1;
  }
  bool bit(int index) const { return (limbs[static_cast<std::size_t>(index / 64)] >> (index % 64)) & 1; }
  void setBit(int index) { limbs[static_cast<std::size_t>(index / 64)] |= std::uint64_t{1} << (index % 64); }

  void multiplyByPowerOfTen(int power) {
    while (power > 0) {
      const int step = std::min(power, 19);
      std::uint64_t factor = 1;
      for (int i = 0; i < step; ++i) {
        factor *= 10;
      }
      multiplySmall(factor);
      power -= step;
    }
  }

  static Wide product(U128 a, U128 b) {
    const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
    Wide result = Wide::from(static_cast<U128>(a0) * b0);
    Wide middle = Wide::from(static_cast<U128>(a0) * b1);
    middle.limbs = {0, middle.limbs[0], middle.limbs[1], 0};
    result.add(middle);
    middle = Wide::from(static_cast<U128>(a1) * b0);
    middle.limbs = {0, middle.limbs[0], middle.limbs[1], 0};
    result.add(middle);
    middle = Wide::from(static_cast<U128>(a1) * b1);
    middle.limbs = {0, 0, middle.limbs[0], middle.limbs[1]};
    result.add(middle);
    return result;
  }

  // Quotient and remainder by shift and subtract; the divisor is not zero.
  static std::pair<Wide, U128> divide(const Wide& dividend, U128 divisor) {
    Wide quotient;
    Wide remainder;
    const Wide wideDivisor = Wide::from(divisor);
    for (int i = 255; i >= 0; --i) {
      remainder.shiftLeftOne();
      if (dividend.bit(i)) {
        remainder.limbs[0] |= 1;
      }
      if (remainder >= wideDivisor) {
        remainder.subtract(wideDivisor);
        quotient.setBit(i);
      }
    }
    return {quotient, remainder.low()};
  }
};

U128 powerOfTen(int power) {
  U128 value = 1;
  for (int i = 0; i < power; ++i) {
    value *= 10;
  }
  return value;
}

const U128 coefficientLimit = powerOfTen(Decimal::maximumDigits);

int digitCount(U128 value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

// Builds canonical values from wide intermediate results.
struct DecimalArithmetic {
  // Rounds `magnitude` to at most 38 digits (halves away from zero; `roundUp` asks for one more
  // unit when the caller already dropped a half or more) and strips trailing zeros.
  static Decimal make(bool negative, Wide magnitude, int exponent, bool roundUp = false) {
    std::uint64_t lastDropped = 0;
    bool dropped = false;
    while (!magnitude.fitsU128() || magnitude.low() >= coefficientLimit) {
      lastDropped = magnitude.divideSmall(10);
      dropped = true;
      ++exponent;
    }
    U128 coefficient = magnitude.low();
    if ((dropped && lastDropped >= 5) || (!dropped && roundUp)) {
      ++coefficient;
      if (coefficient == coefficientLimit) {
        coefficient /= 10;
        ++exponent;
      }
    }
    return Decimal(negative, coefficient, exponent);
  }

  // The magnitudes of `a` and `b` on one exponent. When the exponents lie more than 38 digits
  // apart, the operand with the smaller exponent is first rounded to the larger exponent less 38.
  static std::tuple<Wide, Wide, int> aligned(const Decimal& a, const Decimal& b) {
    if (a.isZero()) {
      return {Wide{}, Wide::from(b.coefficient_), b.exponent_};
    }
    if (b.isZero()) {
      return {Wide::from(a.coefficient_), Wide{}, a.exponent_};
    }
    const bool aHigher = a.exponent_ >= b.exponent_;
    const Decimal& high = aHigher ? a : b;
    Decimal low = aHigher ? b : a;
    if (high.exponent_ - low.exponent_ > Decimal::maximumDigits) {
      const int floor = high.exponent_ - Decimal::maximumDigits;
      Wide reduced = Wide::from(low.coefficient_);
      std::uint64_t lastDropped = 0;
      for (int e = low.exponent_; e < floor; ++e) {
        lastDropped = reduced.divideSmall(10);
        if (reduced.isZero() && lastDropped == 0) {
          break;
        }
      }
      U128 coefficient = reduced.low() + (lastDropped >= 5 ? 1 : 0);
      low = Decimal(low.negative_, coefficient, floor);
      low.exponent_ = floor;  // kept unstripped so both share one scale below
      low.coefficient_ = coefficient;
    }
    Wide highMagnitude = Wide::from(high.coefficient_);
    highMagnitude.multiplyByPowerOfTen(high.exponent_ - low.exponent_);
    const Wide lowMagnitude = Wide::from(low.coefficient_);
    return aHigher ? std::tuple{highMagnitude, lowMagnitude, low.exponent_}
                   : std::tuple{lowMagnitude, highMagnitude, low.exponent_};
  }
};

Decimal::Decimal(bool negative, Coefficient coefficient, int exponent)
    : negative_(negative), coefficient_(coefficient), exponent_(exponent) {
  if (coefficient_ == 0) {
    negative_ = false;
    exponent_ = 0;
    return;
  }
  while (coefficient_ % 10 == 0) {
    coefficient_ /= 10;
    ++exponent_;
  }
}

Decimal::Decimal(std::int64_t integer)
    : Decimal(integer < 0,
              integer < 0 ? static_cast<Coefficient>(-(integer + 1)) + 1 : static_cast<Coefficient>(integer),
              0) {}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  Wide magnitude;
  int exponent = 0;
  bool anyDigit = false;
  bool afterPoint = false;
  int significant = 0;
  bool roundUp = false;
  bool pastPrecision = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    anyDigit = true;
    const int digit = c - '0';
    if (significant == 0 && digit == 0) {
      if (afterPoint) {
        --exponent;
      }
      continue;
    }
    // Digits past the 38th only decide the rounding (by the first of them) or shift the scale.
    if (significant >= maximumDigits) {
      if (!pastPrecision) {
        roundUp = digit >= 5;
        pastPrecision = true;
      }
      if (!afterPoint) {
        ++exponent;
      }
      continue;
    }
    magnitude.multiplySmall(10);
    magnitude.add(Wide::from(static_cast<U128>(digit)));
    ++significant;
    if (afterPoint) {
      --exponent;
    }
  }
  if (!anyDigit) {
    return std::nullopt;
  }
  return DecimalArithmetic::make(negative, magnitude, exponent, roundUp);
}

std::string Decimal::string() const {
  std::string digits;
  for (Coefficient c = coefficient_;;) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(c % 10)));
    c /= 10;
    if (c == 0) {
      break;
    }
  }
  std::reverse(digits.begin(), digits.end());
  std::string result = negative_ ? "-" : "";
  if (exponent_ >= 0) {
    result += digits;
    if (coefficient_ != 0) {
      result.append(static_cast<std::size_t>(exponent_), '0');
    }
    return result;
  }
  const auto fraction = static_cast<std::size_t>(-exponent_);
  if (digits.size() <= fraction) {
    result += "0." + std::string(fraction - digits.size(), '0') + digits;
  } else {
    result += digits.substr(0, digits.size() - fraction) + "." + digits.substr(digits.size() - fraction);
  }
  return result;
}

Decimal Decimal::operator-() const {
  return Decimal(!negative_, coefficient_, exponent_);
}

Decimal Decimal::operator+(const Decimal& other) const {
  auto [a, b, exponent] = DecimalArithmetic::aligned(*this, other);
  if (negative_ == other.negative_) {
    a.add(b);
    return DecimalArithmetic::make(negative_, a, exponent);
  }
  if (a >= b) {
    a.subtract(b);
    return DecimalArithmetic::make(negative_, a, exponent);
  }
  b.subtract(a);
  return DecimalArithmetic::make(other.negative_, b, exponent);
}

Decimal Decimal::operator-(const Decimal& other) const {
  return *this + -other;
}

Decimal Decimal::operator*(const Decimal& other) const {
  return DecimalArithmetic::make(negative_ != other.negative_,
                                 Wide::product(coefficient_, other.coefficient_),
                                 exponent_ + other.exponent_);
}

Decimal Decimal::operator/(const Decimal& other) const {
  if (other.isZero()) {
    throw std::domain_error("division by zero");
  }
  if (isZero()) {
    return Decimal();
  }
  // Widen the dividend so that the quotient has 38 or 39 digits before rounding.
  const int widen = digitCount(other.coefficient_) + maximumDigits - digitCount(coefficient_);
  Wide dividend = Wide::from(coefficient_);
  dividend.multiplyByPowerOfTen(widen);
  const auto [quotient, remainder] = Wide::divide(dividend, other.coefficient_);
  // With exactly 38 quotient digits no digit is dropped: the remainder decides the rounding.
  const bool halfOrMore = remainder >= other.coefficient_ - remainder;
  return DecimalArithmetic::make(negative_ != other.negative_, quotient, exponent_ - other.exponent_ - widen,
                                 remainder != 0 && halfOrMore);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  if (negative_ != other.negative_) {
    return negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  if (isZero() || other.isZero()) {
    return coefficient_ <=> other.coefficient_;  // both non-negative here
  }
  const int adjusted = exponent_ + digitCount(coefficient_);
  const int otherAdjusted = other.exponent_ + digitCount(other.coefficient_);
  std::strong_ordering magnitude = adjusted <=> otherAdjusted;
  if (magnitude == std::strong_ordering::equal) {
    const int shift = digitCount(coefficient_) - digitCount(other.coefficient_);
    const Coefficient a = shift < 0 ? coefficient_ * powerOfTen(-shift) : coefficient_;
    const Coefficient b = shift > 0 ? other.coefficient_ * powerOfTen(shift) : other.coefficient_;
    magnitude = a <=> b;
  }
  if (negative_) {
    return 0 <=> magnitude;
  }
  return magnitude;
}

}  // namespace tallyvane
