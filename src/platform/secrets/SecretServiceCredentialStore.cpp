#include "platform/secrets/SecretServiceCredentialStore.h"

#include "activity/TallyvaneAPIError.h"
#include "platform/secrets/SecretServiceLibrary.h"

namespace tallyvane {
namespace {

const SecretSchema* sessionSchema() {
  static const SecretSchema schema = {
      "app.tallyvane.activity.Session",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
  };
  return &schema;
}

// The service's message may be anything; the user sees the one keychain sentence instead.
[[noreturn]] void failWith(const SecretServiceLibrary& secrets, GError* error) {
  if (error != nullptr) {
    secrets.freeError(error);
  }
  throw TallyvaneAPIError::credentialStorage();
}

}  // namespace

std::optional<std::string> SecretServiceCredentialStore::readItem(const ItemKey& key) {
  const SecretServiceLibrary& secrets = SecretServiceLibrary::get();
  GError* error = nullptr;
  gchar* secret = secrets.lookup(sessionSchema(), nullptr, &error, "service", key.service.c_str(), "account",
                                 key.account.c_str(), static_cast<const char*>(nullptr));
  if (error != nullptr) {
    secrets.freePassword(secret);
    failWith(secrets, error);
  }
  if (secret == nullptr) {
    return std::nullopt;
  }
  std::string result(secret);
  secrets.freePassword(secret);
  return result;
}

void SecretServiceCredentialStore::writeItem(const ItemKey& key, const std::string& secret) {
  // Storing with the same attributes replaces the earlier item, so one item stays per origin.
  const std::string label = "Tallyvane sign-in (" + key.account.substr(0, key.account.rfind('#')) + ")";
  const SecretServiceLibrary& secrets = SecretServiceLibrary::get();
  GError* error = nullptr;
  const gboolean stored = secrets.store(sessionSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                        secret.c_str(), nullptr, &error, "service", key.service.c_str(),
                                        "account", key.account.c_str(), static_cast<const char*>(nullptr));
  if (error != nullptr || !stored) {
    failWith(secrets, error);
  }
}

void SecretServiceCredentialStore::deleteItem(const ItemKey& key) {
  const SecretServiceLibrary& secrets = SecretServiceLibrary::get();
  GError* error = nullptr;
  // Returns false without an error when nothing matched, which is success here.
  secrets.clear(sessionSchema(), nullptr, &error, "service", key.service.c_str(), "account",
                key.account.c_str(), static_cast<const char*>(nullptr));
  if (error != nullptr) {
    failWith(secrets, error);
  }
}

}  // namespace tallyvane
