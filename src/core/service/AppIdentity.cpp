#include "service/AppIdentity.h"

namespace tallyvane::AppIdentity {

bool isDevelopment(std::string_view bundleIdentifier) {
  return bundleIdentifier == developmentBundleIdentifier;
}

std::string callbackScheme(std::string_view bundleIdentifier) {
  return std::string(isDevelopment(bundleIdentifier) ? developmentCallbackScheme : releaseCallbackScheme);
}

std::string credentialService(std::string_view bundleIdentifier) {
  return std::string(isDevelopment(bundleIdentifier) ? developmentBundleIdentifier
                                                     : releaseBundleIdentifier) +
         ".tallyvane-api";
}

}  // namespace tallyvane::AppIdentity
