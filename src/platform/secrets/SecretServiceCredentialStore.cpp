#include "platform/secrets/SecretServiceCredentialStore.h"

#include <condition_variable>
#include <functional>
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

// One libsecret call on a thread of its own, shared by that thread and the caller waiting for it;
// whichever lets go last frees it, and an answer nobody waits for any more is dropped. A stop ends
// the wait, never the call: cancelling it makes libsecret 0.20.5 dismiss gnome-keyring's unlock
// prompt, which aborts gnome-keyring 42 and can leave the call waiting forever. The prompt stays
// for the user to answer or cancel, and nothing waits for the call's thread. Besides its own heap
// state that thread touches only statics without destructors, so one still running at exit is
// harmless.
class KeyringCall {
 public:
  struct Answer {
    bool failed = false;
    std::optional<std::string> secret;
  };
  using Work = std::function<Answer(const SecretServiceLibrary&)>;

  KeyringCall(const SecretServiceLibrary& secrets, Work work) : secrets_(secrets), work_(std::move(work)) {}

  // Runs on the call's own thread.
  void run() {
    Answer answer = work_(secrets_);
    const std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
    finished_ = true;
    done_.notify_all();
  }

  // The secret a lookup found, or nothing; Cancelled once `stop` is requested first.
  std::optional<std::string> await(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    if (!done_.wait(lock, stop, [this] { return finished_; }) || (answer_.failed && stop.stop_requested())) {
      throw Cancelled();
    }
    if (answer_.failed) {
      throw TallyvaneAPIError::credentialStorage();
    }
    return std::move(answer_.secret);
  }

 private:
  const SecretServiceLibrary& secrets_;
  const Work work_;
  std::mutex mutex_;
  std::condition_variable_any done_;
  bool finished_ = false;
  Answer answer_;
};

// Runs `work` where a stop can end the wait: inline when nothing can stop it, else on a thread of
// its own that nobody joins.
std::optional<std::string> callKeyring(KeyringCall::Work work, const std::stop_token& stop) {
  const SecretServiceLibrary& secrets = SecretServiceLibrary::get();
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  auto call = std::make_shared<KeyringCall>(secrets, std::move(work));
  if (!stop.stop_possible()) {
    call->run();
    return call->await(stop);
  }
  try {
    std::thread([call] { call->run(); }).detach();
  } catch (const std::system_error&) {
    throw TallyvaneAPIError::credentialStorage();
  }
  return call->await(stop);
}

// Whether `error` was set; frees and clears it. The service's message may be anything: the user
// sees the one keychain sentence instead.
bool failed(const SecretServiceLibrary& secrets, GError*& error) {
  if (error == nullptr) {
    return false;
  }
  secrets.freeError(error);
  error = nullptr;
  return true;
}

}  // namespace

std::optional<std::string> SecretServiceCredentialStore::readItem(const ItemKey& key, std::stop_token stop) {
  return callKeyring(
      [key](const SecretServiceLibrary& secrets) {
        GError* error = nullptr;
        gchar* secret = secrets.lookup(sessionSchema(), nullptr, &error, "service", key.service.c_str(),
                                       "account", key.account.c_str(), static_cast<const char*>(nullptr));
        KeyringCall::Answer answer;
        answer.failed = failed(secrets, error);
        if (!answer.failed && secret != nullptr) {
          answer.secret.emplace(secret);
        }
        secrets.freePassword(secret);
        return answer;
      },
      stop);
}

void SecretServiceCredentialStore::writeItem(const ItemKey& key, const std::string& secret,
                                             std::stop_token stop) {
  // Storing with the same attributes replaces the earlier item, so one item stays per origin.
  const std::string label = "Tallyvane sign-in (" + key.account.substr(0, key.account.rfind('#')) + ")";
  callKeyring(
      [key, label, secret](const SecretServiceLibrary& secrets) {
        GError* error = nullptr;
        const gboolean stored =
            secrets.store(sessionSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                          &error, "service", key.service.c_str(), "account", key.account.c_str(),
                          static_cast<const char*>(nullptr));
        KeyringCall::Answer answer;
        answer.failed = failed(secrets, error) || !stored;
        return answer;
      },
      stop);
}

void SecretServiceCredentialStore::deleteItem(const ItemKey& key, std::stop_token stop) {
  callKeyring(
      [key](const SecretServiceLibrary& secrets) {
        // Whether any item matches, unlocking the matching ones first when asked (the keyring's
        // unlock prompt).
        const auto matching = [&](SecretSearchFlags flags, GError** error) {
          GList* found =
              secrets.search(sessionSchema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | flags),
                             nullptr, error, "service", key.service.c_str(), "account", key.account.c_str(),
                             static_cast<const char*>(nullptr));
          const bool any = found != nullptr;
          secrets.freeList(found, secrets.unref);
          return any;
        };
        // A clear skips the items of a locked collection and still reports success: the saved
        // sign-in would stay behind. So they are unlocked first (the keyring's unlock prompt, none
        // when nothing matches), and whatever is still found after the clear (the prompt
        // cancelled) makes the removal a failure.
        KeyringCall::Answer answer;
        GError* error = nullptr;
        matching(SECRET_SEARCH_UNLOCK, &error);
        if (failed(secrets, error)) {
          answer.failed = true;
          return answer;
        }
        // Returns false without an error when nothing matched.
        secrets.clear(sessionSchema(), nullptr, &error, "service", key.service.c_str(), "account",
                      key.account.c_str(), static_cast<const char*>(nullptr));
        if (failed(secrets, error)) {
          answer.failed = true;
          return answer;
        }
        const bool left = matching(SECRET_SEARCH_NONE, &error);
        answer.failed = failed(secrets, error) || left;
        return answer;
      },
      stop);
}

}  // namespace tallyvane
