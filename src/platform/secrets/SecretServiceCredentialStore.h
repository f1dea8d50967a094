#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "service/TallyvaneCredentialStore.h"

namespace tallyvane {

// The credential store on the desktop's Secret Service (GNOME Keyring, KWallet), through
// libsecret's synchronous calls. Items carry two attributes, "service" and "account", and live
// in the default collection, which the desktop unlocks with the user's login. The secret (the
// session JSON) never appears in an item label or an error text. A read, save or delete can wait on
// the keyring's unlock prompt for as long as the user leaves it open; a stop request ends the wait
// at once (Cancelled) and leaves the prompt to the user: a stoppable call runs on a thread of its
// own, which the caller stops waiting for and nothing joins.
class SecretServiceCredentialStore : public TallyvaneCredentialStore {
 public:
  explicit SecretServiceCredentialStore(std::string service = AppIdentity::credentialService())
      : TallyvaneCredentialStore(std::move(service)) {}

 protected:
  std::optional<std::string> readItem(const ItemKey& key, std::stop_token stop) override;
  void writeItem(const ItemKey& key, const std::string& secret, std::stop_token stop) override;
  void deleteItem(const ItemKey& key, std::stop_token stop) override;
};

}  // namespace tallyvane
