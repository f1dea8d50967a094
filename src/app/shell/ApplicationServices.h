#pragma once

#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/Pools.h"
#include "net/QelTransport.h"

namespace tallyvane {

class ApplicationUpdates;
class CaptureDesktop;
class LoginItem;
class NetworkMonitor;
class Preferences;
class SystemEvents;
class TallyvaneCredentialStore;
class TaskbarPresence;
class UrlOpener;
namespace rt {
class Executor;
}

// The services main.cpp builds from the Linux desktop, handed as one value to the shell and to the
// composition, which builds the controllers and the windows from them. Each pointer is to an
// object that outlives both; a member left empty makes them do without it.
struct ApplicationServices {
  rt::Executor* executor = nullptr;
  rt::Pools pools;
  Preferences* preferences = nullptr;
  // Its sessionEnding (log-out, shutdown, a termination signal) is a quit request.
  SystemEvents* systemEvents = nullptr;
  NetworkMonitor* network = nullptr;
  TallyvaneCredentialStore* credentials = nullptr;
  LoginItem* loginItem = nullptr;
  UrlOpener* urlOpener = nullptr;
  TaskbarPresence* taskbar = nullptr;
  // What Auto Track reads from the desktop; none where no X display answers (nothing is collected).
  CaptureDesktop* desktop = nullptr;
  // This application's own identity: its windows are always private.
  std::string ownIdentity;
  std::function<std::shared_ptr<const QelTransport>()> makeTransport;
  // The application's arguments without the program path, and the build's server setting.
  std::vector<std::string> arguments;
  std::optional<std::string> configuredServer;
  // Where the activity data lives; empty for the default under $XDG_DATA_HOME.
  std::filesystem::path dataRoot;
  std::string callbackScheme;
  // The installed launcher entry, offered as a drag by the onboarding window.
  QUrl desktopEntry;
  // Ends the event loop (QCoreApplication::quit when empty).
  std::function<void()> exitLoop;
  // The update wrapper and its window; none: no update command.
  ApplicationUpdates* updates = nullptr;
};

}  // namespace tallyvane
