#include "support/InMemoryCredentialStore.h"

#include "activity/TallyvaneAPIError.h"

namespace tallyvane {

void InMemoryCredentialStore::begin() {
  ++operations;
  if (failing) {
    throw TallyvaneAPIError::credentialStorage();
  }
}

std::optional<std::string> InMemoryCredentialStore::readItem(const ItemKey& key, std::stop_token) {
  begin();
  const auto found = items.find({key.service, key.account});
  if (found == items.end()) {
    return std::nullopt;
  }
  return found->second;
}

void InMemoryCredentialStore::writeItem(const ItemKey& key, const std::string& secret) {
  begin();
  items[{key.service, key.account}] = secret;
}

void InMemoryCredentialStore::deleteItem(const ItemKey& key) {
  begin();
  items.erase({key.service, key.account});
}

}  // namespace tallyvane
