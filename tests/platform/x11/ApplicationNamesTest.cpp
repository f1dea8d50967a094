#include "platform/x11/ApplicationNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "BuildConfiguration.h"

#include <filesystem>
#include <fstream>

namespace tallyvane {
namespace {

TEST(ApplicationNamesTest, FlatpakIdFromTheSandboxRecordOrTheScope) {
  EXPECT_EQ(ApplicationNames::flatpakIdFromInfo("[Application]\nname=org.keepassxc.KeePassXC\nruntime=x\n"),
            "org.keepassxc.KeePassXC");
  EXPECT_EQ(ApplicationNames::flatpakIdFromInfo("[Instance]\nname=org.other.App\n"), std::nullopt);
  EXPECT_EQ(ApplicationNames::flatpakIdFromInfo("[Application]\nname=../../etc/passwd\n"), std::nullopt);
  EXPECT_EQ(ApplicationNames::flatpakIdFromCgroup("0::/user.slice/user-1000.slice/user@1000.service/"
                                                  "app.slice/app-flatpak-org.mozilla.firefox-4821.scope\n"),
            "org.mozilla.firefox");
  EXPECT_EQ(ApplicationNames::flatpakIdFromCgroup("0::/user.slice/session-2.scope\n"), std::nullopt);
}

TEST(ApplicationNamesTest, DesktopEntryNameFromTheFirstFolderThatHasIt) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tallyvane-names-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "a" / "applications");
  std::filesystem::create_directories(root / "b" / "applications");
  std::ofstream(root / "b" / "applications" / "org.example.Pad.desktop")
      << "[Desktop Action new]\nName=New\n[Desktop Entry]\nName[de]=Block\nName = Example Pad\n";
  const std::vector<std::filesystem::path> folders{root / "a", root / "b"};
  EXPECT_EQ(ApplicationNames::desktopEntryName("org.example.Pad", folders), "Example Pad");
  EXPECT_EQ(ApplicationNames::desktopEntryName("org.example.Missing", folders), std::nullopt);
  EXPECT_EQ(ApplicationNames::desktopEntryName("../b/applications/org.example.Pad", folders), std::nullopt);
  std::filesystem::remove_all(root);
}

TEST(ApplicationNamesTest, NamesMostSpecificFirstAndTheIdentityTheyGive) {
  const ApplicationNames::WindowNames window{"org.example.Sandboxed", "org.gnome.Editor",
                                             "org.kde.editor.desktop", "Editor", "editor"};
  std::size_t desktopIds = 0;
  EXPECT_EQ(ApplicationNames::namesMostSpecificFirst(window, &desktopIds),
            (std::vector<std::string>{"org.example.Sandboxed", "org.gnome.Editor", "org.kde.editor", "Editor",
                                      "editor"}));
  EXPECT_EQ(desktopIds, 3u);
  EXPECT_EQ(ApplicationNames::applicationIdentity(window, 1), "org.example.Sandboxed");
  // A name the identity table knows wins over a valid name before it.
  EXPECT_EQ(ApplicationNames::applicationIdentity({"", "", "", "Some App", "firefox"}, 1),
            "org.mozilla.firefox");
  EXPECT_EQ(ApplicationNames::applicationIdentity({"", "", "", "Some App", ""}, 1), "");
  // A window of this very process is this application's own, whatever it is called.
  EXPECT_EQ(ApplicationNames::applicationIdentity({"", "", "", "tallyvane-activity", "firefox"}, ::getpid()),
            BuildConfiguration::bundleIdentifier);
}

}  // namespace
}  // namespace tallyvane
