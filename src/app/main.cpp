// The tallyvane-activity executable: the one place that wires the Linux services into the
// application. A second start hands its request (a sign-in callback, "reopen", a launcher
// action) to the running instance and exits.
#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuildConfiguration.h"
#include "app/autotrack/ActivityController.h"
#include "app/capture/ScreenCapture.h"
#include "app/capture/ScreenCaptureDesktop.h"
#include "app/runtime/Pools.h"
#include "app/runtime/QtExecutor.h"
#include "app/shell/ApplicationComposition.h"
#include "app/shell/ApplicationControllers.h"
#include "app/shell/ApplicationServices.h"
#include "app/shell/ApplicationUpdates.h"
#include "app/shell/LaunchArguments.h"
#include "app/shell/ShellTimerMenuSource.h"
#include "app/shell/ShellTrayCommands.h"
#include "app/shell/SingleInstanceChannel.h"
#include "app/shell/TallyvaneActivityApp.h"
#include "app/style/PlainText.h"
#include "app/system/SettingValues.h"
#include "app/system/Settings.h"
#include "app/system/SettingsPreferences.h"
#include "app/tray/ApplicationTray.h"
#include "foundation/UserFacingError.h"
#include "net/LiveQelTransport.h"
#include "platform/dbus/AtSpiSecureInputProbe.h"
#include "platform/dbus/LauncherEntry.h"
#include "platform/dbus/LinuxSystemEvents.h"
#include "platform/dbus/QtNetworkMonitor.h"
#include "platform/dbus/StatusNotifierItem.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "platform/secrets/SecretServiceCredentialStore.h"
#include "platform/x11/X11CapturePlatform.h"
#include "platform/x11/X11TaskbarPresence.h"
#include "platform/x11/X11WindowDesktopFile.h"
#include "platform/xdg/DesktopServicesUrlOpener.h"
#include "platform/xdg/XdgAutostartLoginItem.h"
#include "platform/xdg/XdgDesktopIntegration.h"
#include "platform/xdg/XdgPaths.h"
#include "service/AppIdentity.h"

namespace {

using namespace tallyvane;

void complain(const std::string& sentence) {
  std::fprintf(stderr, "tallyvane-activity: %s\n", sentence.c_str());
}

std::optional<std::string> configuredServer() {
  if (BuildConfiguration::serverURL.empty())
    return std::nullopt;
  return std::string(BuildConfiguration::serverURL);
}

QString qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Makes the launcher entry the browser hands sign-in callbacks to the scheme's handler. An
// installed application registers the entry its package installed; one run from a build folder
// writes its own entry in the user's applications folder. The application works without it (only
// the browser sign-in cannot come back), so a failure is reported and the start goes on. Returns
// the entry's location.
QUrl installDesktopEntry(const std::string& callbackScheme) {
  try {
    const std::string desktopId(BuildConfiguration::bundleIdentifier);
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    XdgDesktopIntegration integration(desktopId, program, callbackScheme, XdgPaths::dataHome(),
                                      XdgPaths::configHome());
    if (const auto installed = XdgDesktopIntegration::installedEntry(program, desktopId);
        !installed.empty()) {
      integration.registerInstalledEntry();
      return QUrl::fromLocalFile(QString::fromStdString(installed.string()));
    }
    integration.install();
    return QUrl::fromLocalFile(QString::fromStdString(integration.entryPath().string()));
  } catch (const UserFacingError& error) {
    complain(error.what());
  } catch (const std::exception&) {
    complain("The launcher entry could not be installed.");
  }
  return {};
}

// The address the command line asked for, for the refusal's message.
std::string requestedServer(const std::vector<std::string>& persistent) {
  for (std::size_t i = 0; i + 1 < persistent.size(); ++i) {
    if (persistent[i] == "--server")
      return persistent[i + 1];
  }
  return {};
}

// Runs each step on a later turn of the event loop than the one before, so what arrives meanwhile
// (a panel reading the tray item) waits for one step at most, not for all of them.
void runInTurns(QObject& context, std::deque<std::function<void()>> steps) {
  if (steps.empty())
    return;
  QMetaObject::invokeMethod(
      &context,
      [&context, steps = std::move(steps)]() mutable {
        const std::function<void()> step = std::move(steps.front());
        steps.pop_front();
        step();
        runInTurns(context, std::move(steps));
      },
      Qt::QueuedConnection);
}

// A service origin that cannot be used ends the start: said on standard error and in a dialog,
// since a process that can reach no service could only sit in the way of a later, correct start.
void refuseStart(const std::string& sentence, const std::string& address) {
  complain(address.empty() ? sentence : sentence + " (--server " + address + ")");
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tallyvane"), QString::fromStdString(sentence),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  if (!address.empty())
    PlainText::setInformativeText(box, address);
  box.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Tallyvane"));
  QApplication::setApplicationName(QStringLiteral("Tallyvane Activity"));
  QApplication::setApplicationVersion(qstring(BuildConfiguration::shortVersion));
  QGuiApplication::setDesktopFileName(qstring(BuildConfiguration::bundleIdentifier));
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // Every window of ours names the application, so its own capture knows them as private.
  const X11WindowDesktopFile windowNames(QGuiApplication::desktopFileName());

  const auto launch = LaunchArguments::parse(std::vector<std::string>(argv + 1, argv + argc));
  if (launch.error) {
    complain(*launch.error);
    return 2;
  }

  // A service origin that cannot be used ends the start before anything is built.
  try {
    ActivityController::serviceOrigin(launch.persistent, configuredServer());
  } catch (const UserFacingError& error) {
    refuseStart(error.what(), requestedServer(launch.persistent));
    return 1;
  }

  std::filesystem::path folder;
  std::optional<SingleInstanceChannel> channel;
  try {
    folder = SingleInstanceChannel::runtimeFolder(BuildConfiguration::bundleIdentifier);
    channel.emplace(folder);
    if (!channel->claimPrimary())
      return SingleInstanceChannel::send(folder, launch.request) ? 0 : 1;
  } catch (const InstanceChannelError& error) {
    complain(error.what());
    return 1;
  }

  // Termination signals and the session's end are quit requests from here on.
  LinuxSystemEvents systemEvents;
  QtNetworkMonitor network;
  const std::string callbackScheme = AppIdentity::callbackScheme();
  const QUrl desktopEntry = installDesktopEntry(callbackScheme);

  rt::QtExecutor executor;
  // Before the controllers, which call it on an executor of their own, stopped and joined with them.
  SecretServiceCredentialStore credentials;
  rt::ApplicationPools pools;
  // Settings sit where QSettings puts them, or, for a trial, under $TALLYVANE_CONFIG_HOME.
  const std::unique_ptr<SettingsPreferences> settings =
      XdgPaths::applicationConfigMoved()
          ? std::make_unique<SettingsPreferences>(QString::fromStdString(
                (XdgPaths::applicationConfigHome() / "Tallyvane" / "Tallyvane Activity.conf").string()))
          : std::make_unique<SettingsPreferences>();
  SettingsPreferences& preferences = *settings;
  X11TaskbarPresence taskbar;

  std::vector<std::string> command{QCoreApplication::applicationFilePath().toStdString()};
  command.insert(command.end(), launch.persistent.begin(), launch.persistent.end());
  XdgAutostartLoginItem loginItem(std::string(BuildConfiguration::bundleIdentifier), command,
                                  XdgPaths::applicationConfigHome());
  DesktopServicesUrlOpener urlOpener;
  // The screen can be read only where an X display answers.
  std::unique_ptr<X11CapturePlatform> capture;
  try {
    capture = std::make_unique<X11CapturePlatform>();
  } catch (const std::exception&) {
    capture.reset();
  }
  X11CapturePlatform* screen = capture.get();
  AtSpiSecureInputProbe secureInput;
  TesseractRecognizer recognizer;
  const rt::Pools shared = pools.pools();
  // After the recognizer and the desktop it reads: destroyed before them, the capture waits for
  // the screenshot or recognition still running on the pool.
  // It reads the screen only while the user's screen access, stored in the preferences, is given.
  std::unique_ptr<ScreenCapture> screenCapture;
  if (screen != nullptr) {
    screenCapture = std::make_unique<ScreenCapture>(
        *screen, secureInput, recognizer, systemEvents, executor, *shared.capture,
        [&preferences] { return SettingValues::stored(preferences, Settings::screenAccess); });
  }
  // What Auto Track reads from the desktop; without an X display there is none, and nothing is
  // collected. Destroyed before the capture it reads.
  std::unique_ptr<ScreenCaptureDesktop> desktop;
  if (screenCapture) {
    desktop = std::make_unique<ScreenCaptureDesktop>(
        *screenCapture, *screen, secureInput,
        [screen](std::int32_t, std::uint32_t) { return screen->secondsSinceLastInput(); });
  }
  // Update packages are downloaded into the user's cache folder.
  ApplicationUpdates updates(
      {&executor, shared.network, std::make_shared<const LiveQelTransport>(),
       std::filesystem::path(
           QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString()) /
           "tallyvane-activity" / "updates"});

  // The Linux services, handed to the shell and the composition as one value.
  ApplicationServices services;
  services.executor = &executor;
  services.pools = shared;
  services.preferences = &preferences;
  services.systemEvents = &systemEvents;
  services.network = &network;
  services.credentials = &credentials;
  services.loginItem = &loginItem;
  services.urlOpener = &urlOpener;
  services.taskbar = &taskbar;
  services.desktop = desktop.get();
  services.ownIdentity = std::string(BuildConfiguration::bundleIdentifier);
  services.makeTransport = [] { return std::make_shared<const LiveQelTransport>(); };
  services.arguments = launch.persistent;
  services.configuredServer = configuredServer();
  try {
    services.dataRoot = XdgPaths::applicationDataHome() / "Tallyvane Activity";
  } catch (const std::exception&) {
    services.dataRoot.clear();  // no home folder: the controller's own default
  }
  services.callbackScheme = callbackScheme;
  services.desktopEntry = desktopEntry;
  services.updates = &updates;

  // The origin was checked above. The composition registers every window; a start whose
  // controllers cannot be built ends as a refused origin does.
  ApplicationComposition* composition = nullptr;
  std::optional<TallyvaneActivityApp> app;
  try {
    app.emplace(services, [&services, &composition](ActivityAppDelegate& delegate) {
      auto made = std::make_shared<ApplicationComposition>(services, [&delegate] { delegate.requestQuit(); });
      composition = made.get();
      ApplicationControllers controllers = made->controllers();
      controllers.owner = std::move(made);
      return controllers;
    });
  } catch (const UserFacingError& error) {
    refuseStart(error.what(), {});
    return 1;
  }
  // The tray and the launcher's quicklist, over the controllers the shell keeps. The quicklist
  // outlives the tray, which reads into it.
  std::unique_ptr<LauncherEntry> launcher;
  ShellTimerMenuSource traySource(composition->timers(), composition->activity(), app->updater());
  ShellTrayCommands trayCommands(*app, urlOpener, composition->activity());
  const auto tray = std::make_unique<ApplicationTray>(traySource, trayCommands, [] {
    return std::make_unique<StatusNotifierItem>(QDBusConnection::sessionBus());
  });
  app->setMenuBarExtra(tray.get());
  QObject::connect(&*channel, &SingleInstanceChannel::messageReceived, &*app, &TallyvaneActivityApp::receive);
  // The tray item goes out on the loop's first turn. What a panel's first paint of it does not
  // need is queued behind it (queued calls run in the order they were made), a turn each: the
  // launcher's quicklist, the system's events, and the network backend with its plugins and bus
  // calls.
  const auto quicklist = [&] {
    if (!QDBusConnection::sessionBus().isConnected())
      return;
    launcher = std::make_unique<LauncherEntry>(QDBusConnection::sessionBus(),
                                               qstring(BuildConfiguration::bundleIdentifier));
    tray->setQuicklist(launcher.get());
  };
  // On the tray, which goes first at the end: a step still queued then is dropped with it.
  runInTurns(*tray, {quicklist, [&] { systemEvents.start(); }, [&] { network.start(); }});
  app->launch(launch.request);
  const int status = QApplication::exec();
  app->setMenuBarExtra(nullptr);
  return status;
}
