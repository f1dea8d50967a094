#include "app/shell/ShellTrayCommands.h"

#include <QUrl>

#include "app/autotrack/ActivityController.h"
#include "app/shell/TallyvaneActivityApp.h"
#include "app/shell/WindowRouter.h"
#include "app/system/UrlOpener.h"
#include "app/tray/ApplicationTray.h"

namespace tallyvane {

ShellTrayCommands::ShellTrayCommands(TallyvaneActivityApp& app, UrlOpener& urlOpener,
                                     const ActivityController& activity)
    : app_(app), urlOpener_(urlOpener), activity_(activity) {}

void ShellTrayCommands::showActivity(bool settings) {
  app_.delegate().showActivity(settings);
}

void ShellTrayCommands::openOnboarding() {
  app_.router().open(WindowRouter::onboardingId);
}

void ShellTrayCommands::openStartTimer() {
  app_.router().open(WindowRouter::startTimerId);
}

void ShellTrayCommands::openWeb() {
  urlOpener_.open(QUrl(QString::fromStdString(ApplicationTray::webAddress(activity_.client().baseURL()))));
}

void ShellTrayCommands::checkForUpdates() {
  app_.checkForUpdates();
}

void ShellTrayCommands::quit() {
  app_.delegate().requestQuit();
}

void ShellTrayCommands::itemChanged() {
  app_.delegate().dock().scheduleUpdate();
}

void ShellTrayCommands::trayShownChanged() {
  app_.delegate().dock().scheduleUpdate();
  app_.trayShownChanged();
}

}  // namespace tallyvane
