#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace tallyvane {

// An Ed25519 signing key for development feeds and tests: signs packages the way a release is
// signed, so the application checks them with its compiled-in public key.
class UpdateSigner {
 public:
  // A new random key.
  static UpdateSigner generate();
  // The private key in a PEM file (as `openssl genpkey -algorithm ed25519` writes it). Throws
  // std::runtime_error when the file cannot be read or holds no Ed25519 key.
  static UpdateSigner fromPemFile(const std::string& path);

  // Writes the private key as PEM, readable by the user alone. Throws std::runtime_error.
  void writePemFile(const std::string& path) const;

  // The 32 raw bytes of the public key, and the same in standard base64.
  std::string publicKey() const;
  std::string publicKeyBase64() const;
  // The 64-byte signature of `message` in standard base64.
  std::string signBase64(std::string_view message) const;

 private:
  explicit UpdateSigner(evp_pkey_st* key);
  std::shared_ptr<evp_pkey_st> key_;
};

}  // namespace tallyvane
