#include "platform/secrets/SecretServiceCredentialStore.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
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

// One lookup on a thread of its own, shared by that thread and the read waiting for it; whichever
// lets go last frees it, and an answer nobody waits for any more is dropped. A stop ends the wait,
// never the lookup: cancelling it makes libsecret 0.20.5 dismiss gnome-keyring's unlock prompt,
// which aborts gnome-keyring 42 and can leave the lookup waiting forever. The prompt stays for the
// user to answer or cancel, and nothing waits for the lookup's thread. Besides its own heap state
// that thread touches only statics without destructors, so one still running at exit is harmless.
class Lookup {
 public:
  Lookup(const SecretServiceLibrary& secrets, TallyvaneCredentialStore::ItemKey key)
      : secrets_(secrets), key_(std::move(key)) {}

  // Runs on the lookup's own thread.
  void run() {
    GError* error = nullptr;
    gchar* secret = secrets_.lookup(sessionSchema(), nullptr, &error, "service", key_.service.c_str(),
                                    "account", key_.account.c_str(), static_cast<const char*>(nullptr));
    const bool failed = error != nullptr;
    std::optional<std::string> found;
    if (!failed && secret != nullptr) {
      found.emplace(secret);
    }
    secrets_.freePassword(secret);
    if (failed) {
      secrets_.freeError(error);
    }
    const std::lock_guard lock(mutex_);
    failed_ = failed;
    secret_ = std::move(found);
    finished_ = true;
    done_.notify_all();
  }

  // The secret, or nothing when no item matched; Cancelled once `stop` is requested first.
  std::optional<std::string> await(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    if (!done_.wait(lock, stop, [this] { return finished_; }) || (failed_ && stop.stop_requested())) {
      throw Cancelled();
    }
    if (failed_) {
      throw TallyvaneAPIError::credentialStorage();
    }
    return std::move(secret_);
  }

 private:
  const SecretServiceLibrary& secrets_;
  const TallyvaneCredentialStore::ItemKey key_;
  std::mutex mutex_;
  std::condition_variable_any done_;
  bool finished_ = false;
  bool failed_ = false;
  std::optional<std::string> secret_;
};

}  // namespace

std::optional<std::string> SecretServiceCredentialStore::readItem(const ItemKey& key, std::stop_token stop) {
  const SecretServiceLibrary& secrets = SecretServiceLibrary::get();
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  auto lookup = std::make_shared<Lookup>(secrets, key);
  if (!stop.stop_possible()) {
    lookup->run();
    return lookup->await(stop);
  }
  try {
    std::thread([lookup] { lookup->run(); }).detach();
  } catch (const std::system_error&) {
    throw TallyvaneAPIError::credentialStorage();
  }
  return lookup->await(stop);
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
