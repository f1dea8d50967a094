#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/system/LoginItem.h"

namespace tallyvane {

// Launch at login as an autostart entry of the desktop session,
// $XDG_CONFIG_HOME/autostart/<desktopId>.desktop, which runs the program with the arguments it
// was started with (for example "--server URL"), each as its own, properly escaped argument.
class XdgAutostartLoginItem : public LoginItem {
 public:
  // `command` is the executable followed by its arguments.
  XdgAutostartLoginItem(std::string desktopId, std::vector<std::string> command,
                        std::filesystem::path configHome);

  Status status() const override;
  // Refuses (LoginItemError) a command that cannot be written safely as an Exec line.
  void registerItem() override;
  void unregisterItem() override;

  std::filesystem::path entryPath() const;

 private:
  std::string desktopId_;
  std::vector<std::string> command_;
  std::filesystem::path configHome_;
};

}  // namespace tallyvane
