#include "service/AppIdentity.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(AppIdentityTest, DevelopmentBuildHasItsOwnSchemeAndKeychainService) {
  EXPECT_TRUE(AppIdentity::isDevelopment("app.tallyvane.activity.dev"));
  EXPECT_EQ(AppIdentity::callbackScheme("app.tallyvane.activity.dev"), "app.tallyvane.mac.dev");
  EXPECT_EQ(AppIdentity::credentialService("app.tallyvane.activity.dev"),
            "app.tallyvane.activity.dev.tallyvane-api");
  for (const char* release : {"app.tallyvane.activity", "App.Tallyvane.Activity.Dev", "", "other"}) {
    EXPECT_FALSE(AppIdentity::isDevelopment(release)) << release;
    EXPECT_EQ(AppIdentity::callbackScheme(release), "app.tallyvane.mac");
    EXPECT_EQ(AppIdentity::credentialService(release), "app.tallyvane.activity.tallyvane-api");
  }
}

}  // namespace
}  // namespace tallyvane
