#include "evidence/SensitiveActivity.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

using SensitiveActivity::Reason;

TEST(SensitiveActivityTest, ApplicationsAndWindows) {
  struct Case {
    const char* bundleIdentifier;
    const char* title;
    std::optional<Reason> application;  // reason(bundleIdentifier:)
    std::optional<Reason> full;         // reason(bundleIdentifier:windowTitle:)
  };
  const auto app = Reason::sensitiveApplication;
  const auto window = Reason::privateWindow;
  const Case cases[] = {
      {"com.bitwarden.desktop", "", app, app},
      {"COM.BITWARDEN.DESKTOP", "Vault", app, app},
      {"com.bitwarden", "", std::nullopt, std::nullopt},
      {"com.apple.passwords", "Passwords", app, app},
      {"com.apple.passwordsmenubarextra", "", app, app},
      {"com.markmcguill.strongbox", "", app, app},
      {"com.1password.1password", "Private Browsing", app, app},
      {"", "x - Private Browsing", std::nullopt, std::nullopt},
      {"com.apple.Safari", "Apple - Private Browsing", std::nullopt, window},
      {"com.apple.Safari", "Apple — Private Browsing  \n", std::nullopt, window},
      {"com.apple.safaritechnologypreview", "private browsing", std::nullopt, window},
      {"com.apple.Safari", "Private Browsing notes", std::nullopt, std::nullopt},
      {"com.google.Chrome", "New Tab (INCOGNITO)", std::nullopt, window},
      {"com.google.Chrome.canary", "New Tab (Incognito) - more", std::nullopt, std::nullopt},
      {"com.microsoft.edgemac", "Bing and 2 more pages - [InPrivate] - Microsoft Edge", std::nullopt, window},
      {"org.mozilla.firefox", "Mozilla Firefox (Private)", std::nullopt, window},
      {"com.apple.TextEdit", "notes (private)", std::nullopt, std::nullopt},
      {"com.apple.Safari", "Apple", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SensitiveActivity::reason(c.bundleIdentifier), c.application) << c.bundleIdentifier;
    EXPECT_EQ(SensitiveActivity::reason(c.bundleIdentifier, c.title), c.full)
        << c.bundleIdentifier << " " << c.title;
    Observation observation;
    observation.bundleIdentifier = c.bundleIdentifier;
    observation.windowTitle = c.title;
    EXPECT_EQ(SensitiveActivity::reason(observation), c.full) << c.bundleIdentifier << " " << c.title;
  }
}

TEST(SensitiveActivityTest, ReasonRawValues) {
  EXPECT_EQ(SensitiveActivity::reasonFromRawValue("privateWindow"), Reason::privateWindow);
  EXPECT_EQ(SensitiveActivity::rawValue(Reason::sensitiveApplication), "sensitiveApplication");
  EXPECT_EQ(SensitiveActivity::reasonFromRawValue("PrivateWindow"), std::nullopt);
}

TEST(SensitiveActivityTest, ExplicitContentThreshold) {
  Classification classification;
  EXPECT_FALSE(SensitiveActivity::excludes(classification));
  const auto withSensitive = [&](double none, double adult) {
    classification.sensitive = ChoiceAnswer("none", {{"none", none}, {"adult", adult}}, 0.9);
    return SensitiveActivity::excludes(classification);
  };
  EXPECT_TRUE(withSensitive(0.5, 0.5));
  EXPECT_FALSE(withSensitive(0.51, 0.49));
  EXPECT_TRUE(withSensitive(0.0, 1.0));
}

}  // namespace
}  // namespace tallyvane
