#include "updates/AppUpdateConfiguration.h"

#include <array>
#include <optional>

#include "BuildConfiguration.h"
#include "foundation/Ascii.h"
#include "foundation/Base64.h"
#include "service/UrlComponents.h"

namespace tallyvane::AppUpdateConfiguration {
namespace {

constexpr std::size_t publicKeyBytes = 32;

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = Ascii::toLower(c);
  }
  return out;
}

}  // namespace

const std::string& productionFeed() {
  static const std::string feed =
      "https://" + std::string(BuildConfiguration::webHost) + "/download/mac/appcast.xml";
  return feed;
}

bool isLoopbackURL(std::string_view url) {
  const std::optional<UrlComponents> parts = UrlComponents::split(url);
  if (!parts || parts->user || parts->password) {
    return false;
  }
  const std::string scheme = lowered(parts->scheme.value_or(""));
  if (scheme != "http" && scheme != "https") {
    return false;
  }
  if (!parts->host) {
    return false;
  }
  static constexpr std::array<std::string_view, 4> loopback = {"localhost", "127.0.0.1", "::1", "[::1]"};
  const std::string host = lowered(*parts->host);
  for (const std::string_view name : loopback) {
    if (host == name) {
      return true;
    }
  }
  return false;
}

bool isEnabled(const BuildInformation& information) {
  if (information.entries.empty()) {
    return false;
  }
  const std::string* feed = information.text(BuildInformation::updateFeedKey);
  if (feed == nullptr || !UrlComponents::split(*feed)) {
    return false;
  }
  const std::string* key = information.text(BuildInformation::updatePublicKeyKey);
  if (key == nullptr) {
    return false;
  }
  const std::optional<std::string> decoded = Base64::decode(*key);
  if (!decoded || decoded->size() != publicKeyBytes) {
    return false;
  }
  if (*feed == productionFeed()) {
    return true;
  }
  return isLoopbackURL(*feed);
}

}  // namespace tallyvane::AppUpdateConfiguration
