#include "service/MacSignInRequest.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Ascii.h"
#include "foundation/Base64.h"
#include "foundation/Sha256.h"
#include "foundation/Text.h"
#include "service/AppIdentity.h"
#include "service/MacSignInError.h"
#include "service/UrlComponents.h"

namespace tallyvane {
namespace {

constexpr std::size_t tokenBytes = 32;
constexpr std::size_t codeLength = 43;

std::string randomToken() {
  std::array<unsigned char, tokenBytes> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw TallyvaneAPIError::unavailable();
  }
  std::string token = MacSignInRequest::base64URL(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return token;
}

// Percent-decoding of one query name or value; nothing for a broken escape or invalid UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = Ascii::hexDigitValue(text[i + 1]);
    const int low = Ascii::hexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Escapes that do not spell UTF-8 leave the item unreadable, as they would in any URL library.
  if (!Text::isValidUtf8(decoded)) {
    return std::nullopt;
  }
  return decoded;
}

struct QueryItem {
  std::string name;
  std::optional<std::string> value;  // absent when the item has no "="
};

// The items of a query in their order; an empty query has none.
std::optional<std::vector<QueryItem>> queryItems(std::string_view query) {
  std::vector<QueryItem> items;
  if (query.empty()) {
    return items;
  }
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = std::min(query.find('&', begin), query.size());
    const std::string_view item = query.substr(begin, end - begin);
    const std::size_t equals = item.find('=');
    std::optional<std::string> name = percentDecoded(item.substr(0, equals));
    if (!name) {
      return std::nullopt;
    }
    QueryItem decoded{std::move(*name), std::nullopt};
    if (equals != std::string_view::npos) {
      decoded.value = percentDecoded(item.substr(equals + 1));
      if (!decoded.value) {
        return std::nullopt;
      }
    }
    items.push_back(std::move(decoded));
    if (end == query.size()) {
      return items;
    }
    begin = end + 1;
  }
}

}  // namespace

MacSignInRequest MacSignInRequest::make(std::string callbackScheme) {
  std::string verifier = randomToken();
  std::string state = randomToken();
  return MacSignInRequest{std::move(verifier), std::move(state), std::move(callbackScheme)};
}

std::string MacSignInRequest::base64URL(std::string_view bytes) {
  return Base64::encodeURLUnpadded(bytes);
}

bool MacSignInRequest::isCode(std::string_view text) {
  if (text.size() != codeLength) {
    return false;
  }
  for (char c : text) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

std::string MacSignInRequest::challenge() const {
  const Sha256::Digest digest = Sha256::digest(verifier);
  return base64URL(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string MacSignInRequest::authorizeURL(std::string_view baseURL) const {
  std::string url(baseURL);
  while (!url.empty() && url.back() == '/') {
    url.pop_back();
  }
  url += "/auth/mac?challenge=" + challenge() + "&state=" + state;
  if (callbackScheme == AppIdentity::developmentCallbackScheme) {
    url += "&app=dev";
  }
  return url;
}

std::string MacSignInRequest::code(std::string_view callbackURL) const {
  const std::optional<UrlComponents> url = UrlComponents::split(callbackURL);
  if (!url || !url->scheme || Ascii::lowercased(*url->scheme) != callbackScheme || url->host != "auth" ||
      url->path != "/callback" || !url->query) {
    throw MacSignInError::invalidCallback();
  }
  const std::optional<std::vector<QueryItem>> items = queryItems(*url->query);
  if (!items || items->size() != 2) {
    throw MacSignInError::invalidCallback();
  }
  const QueryItem* codeItem = nullptr;
  const QueryItem* stateItem = nullptr;
  for (const QueryItem& item : *items) {
    if (item.name == "code" && !codeItem) {
      codeItem = &item;
    } else if (item.name == "state" && !stateItem) {
      stateItem = &item;
    } else {
      throw MacSignInError::invalidCallback();
    }
  }
  if (!codeItem || !stateItem || !stateItem->value || !codeItem->value || !isCode(*codeItem->value)) {
    throw MacSignInError::invalidCallback();
  }
  // The state is the attempt's secret: compare it without revealing where the first difference is.
  const std::string& received = *stateItem->value;
  if (received.size() != state.size() || CRYPTO_memcmp(received.data(), state.data(), state.size()) != 0) {
    throw MacSignInError::mismatchedState();
  }
  return *codeItem->value;
}

}  // namespace tallyvane
