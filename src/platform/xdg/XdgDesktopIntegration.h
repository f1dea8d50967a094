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

  std::filesystem::path entryPath() const;
  std::string entryText() const;

 private:
  std::string desktopId_;
  std::string executable_;
  std::string scheme_;
  std::filesystem::path dataHome_;
  std::filesystem::path configHome_;
};

}  // namespace tallyvane
