#include "support/InMemoryCredentialStore.h"

#include <stdexcept>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Cancelled.h"

namespace tallyvane {

void InMemoryCredentialStore::hold() {
  const std::lock_guard lock(mutex_);
  held_ = true;
  holder_ = std::this_thread::get_id();
}

void InMemoryCredentialStore::release() {
  {
    const std::lock_guard lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

int InMemoryCredentialStore::waiting() {
  const std::lock_guard lock(mutex_);
  return waiting_;
}

std::unique_lock<std::mutex> InMemoryCredentialStore::begin(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  if (held_ && std::this_thread::get_id() == holder_) {
    throw std::logic_error("a held keyring call on the thread that holds the keyring");
  }
  ++waiting_;
  const bool answered = released_.wait(lock, stop, [this] { return !held_; });
  --waiting_;
  if (!answered) {
    throw Cancelled();
  }
  ++operations;
  if (failing) {
    throw TallyvaneAPIError::credentialStorage();
  }
  return lock;
}

std::optional<std::string> InMemoryCredentialStore::readItem(const ItemKey& key, std::stop_token stop) {
  const auto lock = begin(stop);
  const auto found = items.find({key.service, key.account});
  if (found == items.end()) {
    return std::nullopt;
  }
  return found->second;
}

void InMemoryCredentialStore::writeItem(const ItemKey& key, const std::string& secret, std::stop_token stop) {
  const auto lock = begin(stop);
  items[{key.service, key.account}] = secret;
}

void InMemoryCredentialStore::deleteItem(const ItemKey& key, std::stop_token stop) {
  const auto lock = begin(stop);
  items.erase({key.service, key.account});
}

}  // namespace tallyvane
