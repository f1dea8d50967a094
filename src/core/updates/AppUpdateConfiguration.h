#pragma once

#include <string>
#include <string_view>

#include "foundation/BuildInformation.h"

namespace tallyvane::AppUpdateConfiguration {

// "https://<web host>/download/mac/appcast.xml", made once from the build's web host.
const std::string& productionFeed();

// Whether updating is enabled by `information`: its feed is the production feed (the same text
// exactly) or an "http" or "https" URL on the loopback interface, and its public key is standard
// base64 of exactly 32 bytes. Anything else disables updating without a word.
bool isEnabled(const BuildInformation& information);

// Whether `url` is an "http" or "https" URL whose host is "localhost", "127.0.0.1" or "[::1]"
// (scheme and host in any case). The text is split strictly: a URL carrying a user name or password
// is refused, so "http://localhost@example.com/" and "http://user@localhost/" are not loopback, and
// "localhost.example" is another host.
bool isLoopbackURL(std::string_view url);

}  // namespace tallyvane::AppUpdateConfiguration
