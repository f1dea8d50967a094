#pragma once

#include "app/tray/TrayCommands.h"

namespace tallyvane {

class ActivityController;
class TallyvaneActivityApp;
class UrlOpener;

// The shell's commands for the tray: its windows through the router and the delegate, the web
// application at the Auto Track controller's service, quitting and updating. Main thread only;
// the application, the opener and the controller outlive it.
class ShellTrayCommands final : public TrayCommands {
 public:
  ShellTrayCommands(TallyvaneActivityApp& app, UrlOpener& urlOpener, const ActivityController& activity);

  void showActivity(bool settings) override;
  void openOnboarding() override;
  void openStartTimer() override;
  void openWeb() override;
  void checkForUpdates() override;
  void quit() override;
  void itemChanged() override;
  void trayShownChanged() override;

 private:
  TallyvaneActivityApp& app_;
  UrlOpener& urlOpener_;
  const ActivityController& activity_;
};

}  // namespace tallyvane
