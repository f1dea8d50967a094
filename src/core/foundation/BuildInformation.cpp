#include "foundation/BuildInformation.h"

#include "BuildConfiguration.h"

namespace tallyvane {

const std::string* BuildInformation::text(std::string_view key) const {
  const auto found = entries.find(key);
  if (found == entries.end()) {
    return nullptr;
  }
  return std::get_if<std::string>(&found->second);
}

BuildInformation BuildInformation::application() {
  BuildInformation information;
  const auto add = [&](std::string_view key, std::string_view value) {
    if (!value.empty()) {
      information.entries.emplace(std::string(key), std::string(value));
    }
  };
  add(shortVersionKey, BuildConfiguration::shortVersion);
  add(buildNumberKey, BuildConfiguration::buildNumber);
  add(updateFeedKey, BuildConfiguration::updateFeed);
  add(updatePublicKeyKey, BuildConfiguration::updatePublicKey);
  return information;
}

}  // namespace tallyvane
