#pragma once

#include <string>
#include <string_view>

#include "BuildConfiguration.h"

namespace tallyvane::AppIdentity {

// The application's two identities. A development build installed beside a release build has
// its own sign-in callback scheme and its own keychain items.
inline constexpr std::string_view releaseBundleIdentifier = "app.tallyvane.activity";
inline constexpr std::string_view developmentBundleIdentifier = "app.tallyvane.activity.dev";
inline constexpr std::string_view releaseCallbackScheme = "app.tallyvane.mac";
inline constexpr std::string_view developmentCallbackScheme = "app.tallyvane.mac.dev";

// Exact, case-sensitive: any other identifier, an empty one included, is a release build.
bool isDevelopment(std::string_view bundleIdentifier = BuildConfiguration::bundleIdentifier);
std::string callbackScheme(std::string_view bundleIdentifier = BuildConfiguration::bundleIdentifier);
// The keychain service under which the session items are filed.
std::string credentialService(std::string_view bundleIdentifier = BuildConfiguration::bundleIdentifier);

}  // namespace tallyvane::AppIdentity
