#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "service/AppIdentity.h"
#include "service/TallyvaneSession.h"

namespace tallyvane {

// Keeps the session of each service origin in one keychain item, as the session's JSON form.
// The rules shared by every keychain live here (the origin normalised into the item's account, a
// refused origin failing before the keychain is touched, what an unreadable item means); a
// subclass stores items. Every failure is TallyvaneAPIError::credentialStorage() (or
// invalidOrigin() for a refused origin); a missing item is never a failure.
class TallyvaneCredentialStore {
 public:
  struct ItemKey {
    std::string service;
    std::string account;  // the normalised origin followed by "#session"

    bool operator==(const ItemKey&) const = default;
  };

  virtual ~TallyvaneCredentialStore() = default;

  // The stored session of this origin, or nothing when no item exists. An item that is not a
  // valid session reads as credentialStorage(), never as absent, and is left unchanged. Any call
  // still waiting on the keychain (an unlock prompt nobody answers) ends with Cancelled once
  // `stop` is requested; the keychain's own work is never cancelled (see the subclass).
  std::optional<TallyvaneSession> readSession(std::string_view baseURL, std::stop_token stop = {});
  // Stores the session for this origin, replacing what was stored.
  void saveSession(const TallyvaneSession& session, std::string_view baseURL, std::stop_token stop = {});
  // Removes the origin's item; removing an item that does not exist succeeds.
  void deleteSession(std::string_view baseURL, std::stop_token stop = {});

  const std::string& service() const { return service_; }
  // Throws invalidOrigin() for an origin the origin rules refuse.
  ItemKey itemKey(std::string_view baseURL) const;

 protected:
  explicit TallyvaneCredentialStore(std::string service = AppIdentity::credentialService())
      : service_(std::move(service)) {}

  // The item's secret, or nothing when no item matches; throws credentialStorage() on failure,
  // and Cancelled when `stop` was requested before the keychain answered (as the other two).
  virtual std::optional<std::string> readItem(const ItemKey& key, std::stop_token stop) = 0;
  // Creates the item or replaces its secret, leaving exactly one item for the key.
  virtual void writeItem(const ItemKey& key, const std::string& secret, std::stop_token stop) = 0;
  // Removes every matching item; none matching is success.
  virtual void deleteItem(const ItemKey& key, std::stop_token stop) = 0;

 private:
  std::string service_;
};

}  // namespace tallyvane
