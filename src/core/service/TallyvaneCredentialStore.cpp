#include "service/TallyvaneCredentialStore.h"

#include <utility>

#include "activity/TallyvaneAPIError.h"
#include "service/TallyvaneClient.h"

namespace tallyvane {

TallyvaneCredentialStore::ItemKey TallyvaneCredentialStore::itemKey(std::string_view baseURL) const {
  return ItemKey{service_, TallyvaneClient::normalizedBaseURL(baseURL) + "#session"};
}

std::optional<TallyvaneSession> TallyvaneCredentialStore::readSession(std::string_view baseURL,
                                                                      std::stop_token stop) {
  const ItemKey key = itemKey(baseURL);
  const std::optional<std::string> secret = readItem(key, std::move(stop));
  if (!secret) {
    return std::nullopt;
  }
  try {
    return TallyvaneSession::fromJson(StrictJson::parse(*secret));
  } catch (const JsonFormatError&) {
  } catch (const TallyvaneAPIError&) {
  }
  throw TallyvaneAPIError::credentialStorage();
}

void TallyvaneCredentialStore::saveSession(const TallyvaneSession& session, std::string_view baseURL,
                                           std::stop_token stop) {
  const ItemKey key = itemKey(baseURL);
  writeItem(key, session.toJson().dump(), std::move(stop));
}

void TallyvaneCredentialStore::deleteSession(std::string_view baseURL, std::stop_token stop) {
  deleteItem(itemKey(baseURL), std::move(stop));
}

}  // namespace tallyvane
