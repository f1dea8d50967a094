#pragma once

#include <string_view>

namespace tallyvane::UpdateSignature {

// Whether `signature` (64 raw bytes) is a valid Ed25519 signature of `message` under `publicKey`
// (32 raw bytes). A key or signature of any other size is never valid.
bool verify(std::string_view publicKey, std::string_view signature, std::string_view message);

}  // namespace tallyvane::UpdateSignature
