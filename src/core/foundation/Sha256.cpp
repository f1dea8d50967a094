#include "foundation/Sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace tallyvane::Sha256 {

Digest digest(std::string_view bytes) {
  Digest result{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), result.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != result.size()) {
    throw std::runtime_error("SHA-256 failed");
  }
  return result;
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  const Digest d = digest(bytes);
  std::string text;
  text.reserve(d.size() * 2);
  for (const std::uint8_t byte : d) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  return text;
}

std::string fingerprint(const Json& value) {
  return hex(StrictJson::dumpCompact(value));
}

bool isHex(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace tallyvane::Sha256
