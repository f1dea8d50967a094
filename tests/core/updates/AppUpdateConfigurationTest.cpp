#include "updates/AppUpdateConfiguration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildConfiguration.h"

namespace tallyvane {
namespace {

// 32 bytes in standard base64 (44 characters), and the same data one byte shorter and longer.
const std::string validKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
const std::string key31 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==";
const std::string key33 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g";

BuildInformation information(BuildInformation::Value feed, BuildInformation::Value key) {
  BuildInformation info;
  info.entries.emplace(std::string(BuildInformation::updateFeedKey), std::move(feed));
  info.entries.emplace(std::string(BuildInformation::updatePublicKeyKey), std::move(key));
  return info;
}

TEST(AppUpdateConfigurationTest, TheProductionFeedIsTheWebHostsFeedFile) {
  EXPECT_EQ(AppUpdateConfiguration::productionFeed(),
            "https://" + std::string(BuildConfiguration::webHost) + "/download/mac/appcast.xml");
}

TEST(AppUpdateConfigurationTest, EnablesOnlyTheProductionFeedOrALoopbackFeed) {
  const std::string production = AppUpdateConfiguration::productionFeed();
  struct Case {
    std::string feed;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {production, true},
      {production + "?channel=beta", false},
      {"http://localhost:8080/appcast.xml", true},
      {"HTTP://LOCALHOST:8080/appcast.xml", true},
      {"http://127.0.0.1/download/mac/appcast.xml", true},
      {"https://[::1]:8443/appcast.xml", true},
      {"https://localhost", true},
      {"file:///tmp/appcast.xml", false},
      {"ftp://localhost/appcast.xml", false},
      {"localhost/appcast.xml", false},
      {"//localhost/appcast.xml", false},
      {"https://example.com/download/mac/appcast.xml", false},
      // A strict split: user information never makes a host loopback, and neither does a name
      // that merely starts with a loopback name.
      {"http://localhost@example.com/appcast.xml", false},
      {"http://localhost:80@example.com/appcast.xml", false},
      {"http://user@localhost/appcast.xml", false},
      {"http://localhost.example/appcast.xml", false},
      {"http://127.0.0.1.example/appcast.xml", false},
      {"http://127.0.0.2/appcast.xml", false},
      {"http://[::1/appcast.xml", false},
      {"http://local host/appcast.xml", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppUpdateConfiguration::isEnabled(information(c.feed, validKey)), c.enabled) << c.feed;
  }
}

TEST(AppUpdateConfigurationTest, NeedsAFeedTextAndAThirtyTwoByteStandardBase64Key) {
  const std::string feed = AppUpdateConfiguration::productionFeed();
  struct Case {
    std::string name;
    BuildInformation info;
  };
  BuildInformation withoutFeed;
  withoutFeed.entries.emplace(std::string(BuildInformation::updatePublicKeyKey), validKey);
  BuildInformation withoutKey;
  withoutKey.entries.emplace(std::string(BuildInformation::updateFeedKey), feed);
  const std::vector<Case> disabled = {
      {"empty", BuildInformation{}},
      {"no feed", withoutFeed},
      {"feed not text", information(std::int64_t{1}, validKey)},
      {"no key", withoutKey},
      {"key not text", information(feed, true)},
      {"31 bytes", information(feed, key31)},
      {"33 bytes", information(feed, key33)},
      {"line break", information(feed, validKey.substr(0, 20) + "\n" + validKey.substr(20))},
      {"no padding", information(feed, validKey.substr(0, 43))},
      {"url-safe alphabet", information(feed, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh-_")},
      {"empty key", information(feed, "")},
  };
  for (const Case& c : disabled) {
    EXPECT_FALSE(AppUpdateConfiguration::isEnabled(c.info)) << c.name;
  }
  EXPECT_TRUE(AppUpdateConfiguration::isEnabled(information(feed, validKey)));
}

}  // namespace
}  // namespace tallyvane
