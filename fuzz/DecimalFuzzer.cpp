// Decimal amounts read as text: a value that reads writes back to text that reads as the same
// value, and arithmetic on two read values never faults.
#include <stdexcept>

#include "FuzzInput.h"
#include "foundation/Decimal.h"

using namespace tallyvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::text(data, size);
  const std::size_t split = input.find('|');
  const auto a = Decimal::parse(input.substr(0, split));
  if (a) {
    fuzz::require(Decimal::parse(a->string()) == a);
  }
  if (split == std::string_view::npos) {
    return 0;
  }
  const auto b = Decimal::parse(input.substr(split + 1));
  if (!a || !b) {
    return 0;
  }
  fuzz::require(*a + *b == *b + *a);
  fuzz::require(*a * *b == *b * *a);
  fuzz::require((*a - *a).isZero());
  (void)(*a <=> *b);
  try {
    (void)(*a / *b);
  } catch (const std::domain_error&) {
    fuzz::require(b->isZero());
  }
  return 0;
}
