#include "evidence/ApplicationIdentityTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activity/ActivityApplicationIdentifier.h"
#include "evidence/SensitiveActivity.h"

namespace tallyvane {
namespace {

TEST(ApplicationIdentityTableTest, LinuxNamesReachThePrivacyRules) {
  struct Row {
    std::vector<std::string> names;
    std::string identity;
    std::optional<SensitiveActivity::Reason> withPrivateTitle;
  };
  using SensitiveActivity::Reason;
  const Row rows[] = {
      {{"org.keepassxc.KeePassXC"}, "org.keepassxc.KeePassXC", Reason::sensitiveApplication},
      {{"KeePassXC", "keepassxc"}, "org.keepassxc.KeePassXC", Reason::sensitiveApplication},
      {{"Bitwarden"}, "com.bitwarden.desktop", Reason::sensitiveApplication},
      {{"1Password"}, "com.1password.1password", Reason::sensitiveApplication},
      {{"Proton Pass"}, "me.proton.pass", Reason::sensitiveApplication},
      {{"org.gnome.seahorse.Application", "Seahorse"},
       "com.apple.keychainaccess",
       Reason::sensitiveApplication},
      {{"Gcr-prompter"}, "com.apple.securityagent", Reason::sensitiveApplication},
      {{"firefox", "Navigator"}, "org.mozilla.firefox", Reason::privateWindow},
      {{"Chromium"}, "org.chromium.Chromium", Reason::privateWindow},
      {{"Google-chrome", "google-chrome"}, "com.google.Chrome", Reason::privateWindow},
      {{"Brave-browser"}, "com.brave.Browser", Reason::privateWindow},
      {{"app.zen_browser.zen"}, "app.zen-browser.zen", Reason::privateWindow},
      // Unknown names: the most specific valid one, unchanged; text editors never turn private.
      {{"org.gnome.TextEditor", "Gnome-text-editor"}, "org.gnome.TextEditor", std::nullopt},
      {{"Gnome-text-editor"}, "Gnome-text-editor", std::nullopt},
      // Names that are not valid identifiers never become one.
      {{"My Editor", "-editor"}, "", std::nullopt},
      {{}, "", std::nullopt},
  };
  for (const Row& row : rows) {
    const std::string identity = ApplicationIdentityTable::identity(row.names);
    EXPECT_EQ(identity, row.identity) << (row.names.empty() ? "" : row.names.front());
    EXPECT_EQ(SensitiveActivity::reason(identity, "Start page - Private Browsing"), row.withPrivateTitle)
        << identity;
  }
}

TEST(ApplicationIdentityTableTest, EveryEntryIsLowerCaseAndGivesAValidListedIdentifier) {
  for (const auto& entry : ApplicationIdentityTable::entries()) {
    EXPECT_TRUE(ActivityApplicationIdentifier::isValid(entry.identifier)) << entry.identifier;
    EXPECT_TRUE(SensitiveActivity::matches(entry.identifier, SensitiveActivity::sensitiveApplications) ||
                SensitiveActivity::matches(entry.identifier, SensitiveActivity::browsers))
        << entry.identifier;
    std::string lowered(entry.linuxName);
    for (char& c : lowered) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(lowered, entry.linuxName);
  }
}

}  // namespace
}  // namespace tallyvane
