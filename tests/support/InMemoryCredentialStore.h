#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "service/TallyvaneCredentialStore.h"

namespace tallyvane {

// A keychain held in memory. Counts its item operations, so tests can see that a refused origin
// never reaches it, and can be told to fail like a locked keychain, or to hold every operation
// like one showing its unlock prompt: a held operation waits until `release()` and then runs (the
// prompt answered), or ends with Cancelled when its stop comes first and leaves the items as they
// were (a quit with the prompt open). A held operation on the thread that held the store (a test's
// main thread) throws std::logic_error instead of waiting for ever: nothing could release it.
class InMemoryCredentialStore : public TallyvaneCredentialStore {
 public:
  using Items = std::map<std::pair<std::string, std::string>, std::string>;  // (service, account) -> secret

  explicit InMemoryCredentialStore(std::string service = AppIdentity::credentialService())
      : TallyvaneCredentialStore(std::move(service)) {}

  Items items;
  int operations = 0;
  bool failing = false;

  void hold();
  void release();
  // How many operations wait on the hold now.
  int waiting();

 protected:
  std::optional<std::string> readItem(const ItemKey& key, std::stop_token stop) override;
  void writeItem(const ItemKey& key, const std::string& secret, std::stop_token stop) override;
  void deleteItem(const ItemKey& key, std::stop_token stop) override;

 private:
  // Waits out a hold, then counts the operation; the lock it returns guards the items.
  std::unique_lock<std::mutex> begin(const std::stop_token& stop);

  std::mutex mutex_;
  std::condition_variable_any released_;
  bool held_ = false;
  std::thread::id holder_;
  int waiting_ = 0;
};

}  // namespace tallyvane
