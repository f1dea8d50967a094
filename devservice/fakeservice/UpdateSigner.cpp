#include "fakeservice/UpdateSigner.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

#include "foundation/Base64.h"

namespace tallyvane {

UpdateSigner::UpdateSigner(EVP_PKEY* key) : key_(key, &EVP_PKEY_free) {
  if (!key_) {
    throw std::runtime_error("no Ed25519 key");
  }
}

UpdateSigner UpdateSigner::generate() {
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  if (context != nullptr && EVP_PKEY_keygen_init(context) == 1) {
    EVP_PKEY_keygen(context, &key);
  }
  EVP_PKEY_CTX_free(context);
  return UpdateSigner(key);
}

UpdateSigner UpdateSigner::fromPemFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw std::runtime_error("cannot read the signing key " + path);
  }
  EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (key != nullptr && EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(key);
    key = nullptr;
  }
  if (key == nullptr) {
    throw std::runtime_error("no Ed25519 private key in " + path);
  }
  return UpdateSigner(key);
}

void UpdateSigner::writePemFile(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw std::runtime_error("cannot write the signing key " + path);
  }
  ::fchmod(::fileno(file), 0600);
  const bool written = PEM_write_PrivateKey(file, key_.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (std::fclose(file) != 0 || !written) {
    throw std::runtime_error("cannot write the signing key " + path);
  }
}

std::string UpdateSigner::publicKey() const {
  std::string bytes(32, '\0');
  std::size_t length = bytes.size();
  EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(bytes.data()), &length);
  bytes.resize(length);
  return bytes;
}

std::string UpdateSigner::publicKeyBase64() const {
  return Base64::encode(publicKey());
}

std::string UpdateSigner::signBase64(std::string_view message) const {
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const bool signed_ =
      context != nullptr && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_.get()) == 1 &&
      EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(context);
  if (!signed_) {
    throw std::runtime_error("signing failed");
  }
  signature.resize(length);
  return Base64::encode(signature);
}

}  // namespace tallyvane
