// Screen text is outside input too: redaction and the byte budget must hold for any bytes. (Running
// redaction twice is not a fixed point: a replaced card number can put a word boundary in front of
// a credential keyword that was glued to the digits before.)
#include "FuzzInput.h"
#include "evidence/ScreenText.h"

using namespace tallyvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t budget = data[0];
  const std::string_view input = fuzz::text(data + 1, size - 1);
  const std::string redacted = ScreenText::redactKnownSecrets(input);
  fuzz::require(ScreenText::bounded(redacted, budget).size() <= budget);
  (void)ScreenText::redactCardNumbers(input);
  return 0;
}
