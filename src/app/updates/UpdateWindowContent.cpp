#include "app/updates/UpdateWindowContent.h"

#include <algorithm>

#include "timers/TimerText.h"

namespace tallyvane {

std::string UpdateWindowContent::shownVersion(std::string_view version) {
  return TimerText::menuItem(version, 40);
}

namespace {

std::string readyMessage(const UpdateSession& session) {
  using Installer = UpdateSession::Installer;
  switch (session.installer) {
    case Installer::notAsked:
      break;
    case Installer::opening:
      return "Opening the package in your software installer\u2026";
    case Installer::opened:
      return "The package is open in your software installer. Install it there, then quit and reopen "
             "Tallyvane.";
    case Installer::unavailable:
      // Many desktops have no graphical package installer; apt installs a local file as well.
      return "No software installer could open the package. To install it, open a terminal in " +
             session.package.parent_path().string() + " and run:\nsudo apt install ./" +
             session.package.filename().string();
  }
  return "The package was downloaded and its signature checked. Install opens it in your software "
         "installer; Tallyvane itself is never replaced while it runs.";
}

}  // namespace

UpdateWindowContent UpdateWindowContent::make(const UpdateSession& session, std::string_view currentVersion) {
  using Phase = UpdateSession::Phase;
  UpdateWindowContent content;
  const std::string current(currentVersion);
  const std::string offered = session.item ? shownVersion(session.item->displayVersion()) : std::string();
  switch (session.phase) {
    case Phase::idle:
    case Phase::checking:
      content.title = "Checking for updates\u2026";
      content.showsProgress = true;
      content.buttons = {{Action::cancel, "Cancel"}};
      break;
    case Phase::upToDate:
      content.title = "You\u2019re up to date!";
      content.message = "Tallyvane " + current + " is currently the newest version available.";
      content.buttons = {{Action::close, "OK"}};
      break;
    case Phase::failed:
      content.title = "Update Error";
      content.message = session.error;
      content.buttons = {{Action::close, "OK"}};
      break;
    case Phase::available:
      content.title = "A new version of Tallyvane is available!";
      content.message = "Tallyvane " + offered + " is now available\u2014you have " + current +
                        ". Would you like to download it now?";
      content.notes = session.item ? session.item->releaseNotes : std::string();
      content.buttons = {{Action::remindLater, "Remind Me Later"}, {Action::download, "Download Update"}};
      break;
    case Phase::downloading: {
      content.title = "Downloading Tallyvane " + offered + "\u2026";
      content.showsProgress = true;
      const std::uint64_t expected = session.item ? session.item->packageLength : 0;
      if (expected > 0)
        content.progressPercent =
            static_cast<int>(std::min<std::uint64_t>(100, session.received * 100 / expected));
      content.buttons = {{Action::cancel, "Cancel"}};
      break;
    }
    case Phase::ready:
      content.title = "Tallyvane " + offered + " is ready to install";
      content.message = readyMessage(session);
      if (session.folder == UpdateSession::Installer::unavailable)
        content.message += "\nNo file manager could open the folder; the package\u2019s path is shown below.";
      content.location = session.package.string();
      content.buttons = {{Action::close, "Close"},
                         {Action::showInFolder, "Show in Folder"},
                         {Action::install, "Install\u2026"}};
      break;
  }
  return content;
}

}  // namespace tallyvane
