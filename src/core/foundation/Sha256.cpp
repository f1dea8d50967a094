#include "foundation/Sha256.h"

#include <openssl/evp.h>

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

}  // namespace tallyvane::Sha256
