#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "service/TallyvaneCredentialStore.h"

namespace tallyvane {

// A keychain held in memory. Counts its item operations, so tests can see that a refused origin
// never reaches it, and can be told to fail like a locked keychain.
class InMemoryCredentialStore : public TallyvaneCredentialStore {
 public:
  using Items = std::map<std::pair<std::string, std::string>, std::string>;  // (service, account) -> secret

  explicit InMemoryCredentialStore(std::string service = AppIdentity::credentialService())
      : TallyvaneCredentialStore(std::move(service)) {}

  Items items;
  int operations = 0;
  bool failing = false;

 protected:
  std::optional<std::string> readItem(const ItemKey& key, std::stop_token stop) override;
  void writeItem(const ItemKey& key, const std::string& secret) override;
  void deleteItem(const ItemKey& key) override;

 private:
  void begin();
};

}  // namespace tallyvane
