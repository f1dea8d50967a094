#include "app/onboarding/SignInSite.h"

#include "BuildConfiguration.h"
#include "service/UrlComponents.h"

namespace tallyvane {
namespace {

std::string hostOf(std::string_view url) {
  const auto parts = UrlComponents::split(url);
  return parts && parts->host ? *parts->host : std::string();
}

}  // namespace

std::string signInSite(std::string_view baseURL) {
  std::string host = hostOf(baseURL);
  if (host.empty()) {
    host = hostOf(BuildConfiguration::productionOrigin);
  }
  if (host.starts_with("www.")) {
    host.erase(0, 4);
  }
  return host;
}

}  // namespace tallyvane
