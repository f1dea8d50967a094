#pragma once

#include <filesystem>
#include <string>

#include "app/system/DesktopIntegration.h"

namespace tallyvane {

// The user's launcher entry of the application, `<desktopId>.desktop` in
// $XDG_DATA_HOME/applications: it runs `<executable> %u`, handles the sign-in callback scheme,
// and offers the actions "Start New Timer…" and "Stop Timer". `install` writes it (only when it
// changed), makes it the scheme's default in $XDG_CONFIG_HOME/mimeapps.list and refreshes the
// desktop database where update-desktop-database exists, so both plain xdg-open and GIO find it.
class XdgDesktopIntegration : public DesktopIntegration {
 public:
  XdgDesktopIntegration(std::string desktopId, std::string executable, std::string callbackScheme,
                        std::filesystem::path dataHome, std::filesystem::path configHome);

  // Throws DesktopIntegrationError; an executable path that would need quoting is refused, since
  // xdg-open cannot run a quoted handler path.
  void install() override;

  // For an installed application, whose launcher entry `<desktopId>.desktop` the package put in a
  // system applications folder: only makes that entry the scheme's default in mimeapps.list, and
  // writes no entry of its own (one in the user's folder would hide the installed one).
  void registerInstalledEntry();

  // The installed launcher entry of the program at `executable` ("<prefix>/bin/<name>"):
  // "<prefix>/share/applications/<desktopId>.desktop" when that file exists; empty otherwise, as
  // for a program run from a build folder.
  static std::filesystem::path installedEntry(const std::filesystem::path& executable,
                                              const std::string& desktopId);

  std::filesystem::path entryPath() const;
  std::string entryText() const;

 private:
  void makeSchemeDefault();

  std::string desktopId_;
  std::string executable_;
  std::string scheme_;
  std::filesystem::path dataHome_;
  std::filesystem::path configHome_;
};

}  // namespace tallyvane
