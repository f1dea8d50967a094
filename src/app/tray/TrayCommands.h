#pragma once

namespace tallyvane {

// The shell's commands as the tray's rows and its item use them: windows to open, the web
// application, quitting and updating, and the news that the item came, went or changed tray, on
// which the taskbar entry depends. The shell implements it. Main thread only.
class TrayCommands {
 public:
  virtual ~TrayCommands() = default;

  // The activity window; with `settings`, the settings sheet over it.
  virtual void showActivity(bool settings) = 0;
  virtual void openOnboarding() = 0;
  virtual void openStartTimer() = 0;
  // The web application in the browser.
  virtual void openWeb() = 0;
  virtual void checkForUpdates() = 0;
  virtual void quit() = 0;

  // The tray item was made or taken away.
  virtual void itemChanged() = 0;
  // A tray began or stopped showing the item.
  virtual void trayShownChanged() = 0;
};

}  // namespace tallyvane
