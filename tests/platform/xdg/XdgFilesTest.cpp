#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/xdg/XdgAutostartLoginItem.h"
#include "platform/xdg/XdgDesktopIntegration.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class XdgFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallyvane-xdg.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(XdgFilesTest, LoginItemWritesAnAutostartEntryWithEveryArgumentAndRemovesIt) {
  XdgAutostartLoginItem item(
      "app.tallyvane.activity",
      {"/opt/tallyvane/bin/tallyvane-activity", "--server", "http://127.0.0.1:8080/?a=1&b"}, root / "config");
  EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
  item.registerItem();
  EXPECT_EQ(item.status(), LoginItem::Status::enabled);
  EXPECT_NE(
      contents(root / "config/autostart/app.tallyvane.activity.desktop")
          .find("\nExec=/opt/tallyvane/bin/tallyvane-activity --server \"http://127.0.0.1:8080/?a=1&b\"\n"),
      std::string::npos);
  item.unregisterItem();
  EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
  item.unregisterItem();  // already gone is no failure
}

TEST_F(XdgFilesTest, LoginItemReportsFailuresAndEntriesTheUserSwitchedOff) {
  XdgAutostartLoginItem unsafe("app.tallyvane.activity", {"/usr/bin/t", "--server", "a\nExec=evil"},
                               root / "config");
  EXPECT_THROW(unsafe.registerItem(), LoginItemError);
  EXPECT_FALSE(fs::exists(unsafe.entryPath()));

  fs::create_directories(root / "readonly");
  ASSERT_EQ(chmod((root / "readonly").c_str(), 0500), 0);
  XdgAutostartLoginItem blocked("app.tallyvane.activity", {"/usr/bin/t"}, root / "readonly");
  if (geteuid() != 0) {  // root writes anywhere
    try {
      blocked.registerItem();
      ADD_FAILURE() << "registered in a read-only folder";
    } catch (const LoginItemError& error) {
      EXPECT_EQ(error.userText(),
                "Couldn\u2019t change launch at login. Check Startup Applications in Settings.");
    }
  }
  // A plain file where the autostart folder belongs stops any user.
  fs::create_directories(root / "blocked");
  std::ofstream(root / "blocked/autostart") << "x";
  XdgAutostartLoginItem shadowed("app.tallyvane.activity", {"/usr/bin/t"}, root / "blocked");
  EXPECT_THROW(shadowed.registerItem(), LoginItemError);

  XdgAutostartLoginItem item("app.tallyvane.activity", {"/usr/bin/t"}, root / "config");
  item.registerItem();
  std::ofstream(item.entryPath(), std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST_F(XdgFilesTest, DesktopIntegrationInstallsTheHandlerAndKeepsTheUsersMimeApps) {
  fs::create_directories(root / "config");
  std::ofstream(root / "config/mimeapps.list") << "[Default Applications]\ntext/html=browser.desktop\n";
  XdgDesktopIntegration integration("app.tallyvane.activity", "/opt/tallyvane/tallyvane-activity",
                                    "app.tallyvane.mac", root / "data", root / "config");
  integration.install();
  integration.install();  // every start installs again; nothing doubles

  const auto entry = contents(root / "data/applications/app.tallyvane.activity.desktop");
  EXPECT_EQ(entry, integration.entryText());
  EXPECT_NE(entry.find("\nExec=/opt/tallyvane/tallyvane-activity %u\n"), std::string::npos);
  EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/app.tallyvane.mac;\n"), std::string::npos);
  EXPECT_NE(entry.find("Name=Start New Timer\u2026\nExec=/opt/tallyvane/tallyvane-activity --start-new\n"),
            std::string::npos);
  EXPECT_NE(entry.find("Name=Stop Timer\nExec=/opt/tallyvane/tallyvane-activity --stop-timer\n"),
            std::string::npos);
  EXPECT_EQ(contents(root / "config/mimeapps.list"),
            "[Default Applications]\ntext/html=browser.desktop\n"
            "x-scheme-handler/app.tallyvane.mac=app.tallyvane.activity.desktop;\n");
  // GIO also finds the handler through the desktop database.
  EXPECT_NE(contents(root / "data/applications/mimeinfo.cache")
                .find("x-scheme-handler/app.tallyvane.mac=app.tallyvane.activity.desktop;"),
            std::string::npos);
}

TEST_F(XdgFilesTest, AnInstalledProgramRegistersItsPackagesEntryAndWritesNoneOfItsOwn) {
  const fs::path prefix = root / "usr";
  const fs::path program = prefix / "bin/tallyvane-activity";
  EXPECT_TRUE(XdgDesktopIntegration::installedEntry(program, "app.tallyvane.activity").empty());
  fs::create_directories(prefix / "share/applications");
  std::ofstream(prefix / "share/applications/app.tallyvane.activity.desktop") << "[Desktop Entry]\n";
  EXPECT_EQ(XdgDesktopIntegration::installedEntry(program, "app.tallyvane.activity"),
            prefix / "share/applications/app.tallyvane.activity.desktop");
  // A build folder's program is not installed, even beside such a folder.
  EXPECT_TRUE(
      XdgDesktopIntegration::installedEntry(prefix / "build/tallyvane-activity", "app.tallyvane.activity")
          .empty());

  XdgDesktopIntegration("app.tallyvane.activity", program.string(), "app.tallyvane.mac", root / "data",
                        root / "config")
      .registerInstalledEntry();
  EXPECT_EQ(contents(root / "config/mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/app.tallyvane.mac=app.tallyvane.activity.desktop;\n");
  EXPECT_FALSE(fs::exists(root / "data/applications"));
}

TEST_F(XdgFilesTest, DesktopIntegrationEditsALinkedMimeAppsListWhereItLives) {
  fs::create_directories(root / "dotfiles");
  fs::create_directories(root / "config");
  std::ofstream(root / "dotfiles/mimeapps.list") << "[Default Applications]\n";
  fs::create_symlink(root / "dotfiles/mimeapps.list", root / "config/mimeapps.list");
  XdgDesktopIntegration("app.tallyvane.activity", "/opt/t", "app.tallyvane.mac", root / "data",
                        root / "config")
      .install();
  EXPECT_TRUE(fs::is_symlink(root / "config/mimeapps.list"));
  EXPECT_NE(contents(root / "dotfiles/mimeapps.list").find("x-scheme-handler/app.tallyvane.mac="),
            std::string::npos);
}

TEST_F(XdgFilesTest, DesktopIntegrationRefusesAProgramPathThatNeedsQuoting) {
  XdgDesktopIntegration integration("app.tallyvane.activity", "/opt/my apps/tallyvane-activity",
                                    "app.tallyvane.mac", root / "data", root / "config");
  EXPECT_THROW(integration.install(), DesktopIntegrationError);
  EXPECT_FALSE(fs::exists(root / "data"));
  EXPECT_FALSE(fs::exists(root / "config"));
}

}  // namespace
}  // namespace tallyvane
