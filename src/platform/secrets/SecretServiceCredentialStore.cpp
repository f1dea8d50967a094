#include "platform/secrets/SecretServiceCredentialStore.h"

#include <optional>
#include <stop_token>
#include <utility>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Cancelled.h"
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

// A GCancellable that a stop request cancels from whichever thread requests it; libsecret then
// dismisses a prompt it is waiting on and its call returns.
class StopCancellable {
 public:
  StopCancellable(const SecretServiceLibrary& secrets, std::stop_token stop)
      : secrets_(secrets),
        cancellable_(secrets.newCancellable()),
        onStop_(std::in_place, std::move(stop), Cancel{this}) {}
  StopCancellable(const StopCancellable&) = delete;
  StopCancellable& operator=(const StopCancellable&) = delete;
  // The callback goes first and waits for a cancel running on another thread.
  ~StopCancellable() {
    onStop_.reset();
    secrets_.unref(cancellable_);
  }

  GCancellable* get() const { return cancellable_; }

 private:
  struct Cancel {
    StopCancellable* self;
    void operator()() const noexcept { self->secrets_.cancel(self->cancellable_); }
  };

  const SecretServiceLibrary& secrets_;
  GCancellable* cancellable_;
  std::optional<std::stop_callback<Cancel>> onStop_;
};

}  // namespace

std::optional<std::string> SecretServiceCredentialStore::readItem(const ItemKey& key, std::stop_token stop) {
  const SecretServiceLibrary& secrets = SecretServiceLibrary::get();
  const StopCancellable cancellable(secrets, stop);
  GError* error = nullptr;
  gchar* secret = secrets.lookup(sessionSchema(), cancellable.get(), &error, "service", key.service.c_str(),
                                 "account", key.account.c_str(), static_cast<const char*>(nullptr));
  if (error != nullptr) {
    secrets.freePassword(secret);
    if (stop.stop_requested()) {
      secrets.freeError(error);
      throw Cancelled();
    }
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
