#include "app/settings/ExcludedApplications.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "app/system/DesktopApplicationIndex.h"

namespace tallyvane {
namespace {

using Entries = std::vector<std::string>;

TEST(ExcludedApplicationsTest, EntriesSplitAtEveryLineBreakAndKeepTheTextExactly) {
  const struct {
    std::string text;
    Entries entries;
  } cases[] = {
      {"", {}},
      {"\n\r\n\r\v\f", {}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\rc", {"a", "b", "c"}},
      {"a\vb\fc", {"a", "b", "c"}},
      {"a\u0085b\u2028c\u2029d", {"a", "b", "c", "d"}},
      {"\n\na\n\n", {"a"}},
      {"Org.X \n org.x\norg.x", {"Org.X ", " org.x", "org.x"}},
      // A lone lead byte of those separators is text, not a break.
      {"a\xC2"
       "b\xE2\x80"
       "c",
       {"a\xC2"
        "b\xE2\x80"
        "c"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.text);
    EXPECT_EQ(ExcludedApplications::entries(each.text), each.entries);
  }
}

TEST(ExcludedApplicationsTest, RemovingTakesEveryEqualEntryAndWritesLineFeeds) {
  EXPECT_EQ(ExcludedApplications::removing("a\r\nb\r\na\u2028c\n\n", "a"), "b\nc");
  EXPECT_EQ(ExcludedApplications::removing("a \na", "a"), "a ");
  EXPECT_EQ(ExcludedApplications::removing("a\na", "a"), "");
}

TEST(ExcludedApplicationsTest, AddingAnIdentityAlreadyListedChangesNothing) {
  EXPECT_EQ(ExcludedApplications::adding("a\r\nb", "c"), "a\nb\nc");
  EXPECT_EQ(ExcludedApplications::adding("", "c"), "c");
  EXPECT_EQ(ExcludedApplications::adding("a\r\nb", "b"), std::nullopt);
  EXPECT_EQ(ExcludedApplications::adding("a", ""), std::nullopt);
  // Exact text: another spelling is another entry.
  EXPECT_EQ(ExcludedApplications::adding("a", "A"), "a\nA");
}

void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(ExcludedApplicationsTest, AppNameFromTheInstalledEntriesThenBuiltInNames) {
  QTemporaryDir home;
  QTemporaryDir system;
  ASSERT_TRUE(home.isValid() && system.isValid());
  const std::filesystem::path user = home.path().toStdString();
  const std::filesystem::path shared = system.path().toStdString();
  write(user / "applications/org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editor.app Pro.app\nName[de]=Schreiber.app\n");
  write(user / "applications/hidden.desktop", "[Desktop Entry]\nName=Hidden\nNoDisplay=true\n");
  // The user's hidden entry removes the system's one of the same id.
  write(user / "applications/com.bitwarden.desktop.desktop",
        "[Desktop Entry]\nName=Bitwarden\nHidden=true\n");
  write(shared / "applications/com.bitwarden.desktop.desktop", "[Desktop Entry]\nName=Vault\n");
  write(shared / "applications/keepassxc.desktop", "[Desktop Entry]\nName=KeePassXC\nIcon=keepassxc\n");
  write(shared / "applications/kde/term.desktop", "[Desktop Entry]\nName=Term\nStartupWMClass=Konsole\n");
  write(shared / "applications/org.example.Flat.desktop",
        "[Desktop Entry]\nName=Flat\nStartupWMClass=flat-window\nX-Flatpak=org.example.Flat\n");
  const DesktopApplicationIndex index({user, shared}, DesktopApplicationIndex::languagesOf("de_AT.UTF-8"));

  const struct {
    std::string identity;
    std::string name;
  } cases[] = {
      {"org.example.Editor", "Schreiber"},
      {"ORG.EXAMPLE.EDITOR", "Schreiber"},
      {"org.keepassxc.KeePassXC", "KeePassXC"},
      {"Konsole", "Term"},
      {"kde-term", "Term"},
      {"org.example.Flat", "Flat"},
      {"hidden", "Unavailable app"},
      {"com.bitwarden.desktop", "Bitwarden"},
      {"com.1password.1password", "1Password"},
      {"com.apple.keychainaccess", "Keyring manager"},
      {"org.example.Editor ", "Unavailable app"},
      {"org.unknown", "Unavailable app"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.identity);
    EXPECT_EQ(ExcludedApplications::appName(index, each.identity), each.name);
  }
  std::vector<std::string> listed;
  for (const DesktopApplication& application : index.applications()) {
    listed.push_back(application.identity);
  }
  EXPECT_EQ(listed,
            (Entries{"org.example.Flat", "org.keepassxc.KeePassXC", "org.example.Editor", "Konsole"}));
}

TEST(ExcludedApplicationsTest, LanguagesOfALocaleMostSpecificFirst) {
  EXPECT_EQ(DesktopApplicationIndex::languagesOf("sr_RS.UTF-8@latin"),
            (Entries{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}));
  EXPECT_EQ(DesktopApplicationIndex::languagesOf("de"), (Entries{"de"}));
  EXPECT_EQ(DesktopApplicationIndex::languagesOf("C.UTF-8"), Entries{});
  EXPECT_EQ(DesktopApplicationIndex::languagesOf(""), Entries{});
}

}  // namespace
}  // namespace tallyvane
