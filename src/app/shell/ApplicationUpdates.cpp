#include "app/shell/ApplicationUpdates.h"

#include <QGuiApplication>
#include <utility>

#include "BuildConfiguration.h"
#include "app/shell/WindowRouter.h"
#include "app/updates/UpdateChecker.h"
#include "app/updates/UpdateWindow.h"
#include "foundation/Base64.h"

namespace tallyvane {

ApplicationUpdates::ApplicationUpdates(Services services) : services_(std::move(services)) {
  const BuildInformation information = BuildInformation::application();
  updater_ = std::make_unique<AppUpdater>(information, [this](UpdateDriverDelegate& delegate) {
    UpdateChecker::Settings settings;
    settings.feed = std::string(BuildConfiguration::updateFeed);
    settings.publicKey = Base64::decode(BuildConfiguration::updatePublicKey).value_or("");
    settings.currentBuild = std::string(BuildConfiguration::buildNumber);
    settings.currentVersion = std::string(BuildConfiguration::shortVersion);
    settings.system = std::string(BuildConfiguration::operatingSystem);
    settings.architecture = std::string(BuildConfiguration::packageArchitecture);
    settings.downloadFolder = services_.downloadFolder;
    UpdateChecker::Services checkerServices;
    checkerServices.executor = services_.executor;
    checkerServices.network = services_.network;
    checkerServices.transport = services_.transport;
    checkerServices.applicationIsActive = [] {
      return QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    auto checker = std::make_unique<UpdateChecker>(std::move(settings), std::move(checkerServices), delegate);
    checker_ = checker.get();
    return checker;
  });
}

ApplicationUpdates::~ApplicationUpdates() = default;

void ApplicationUpdates::registerWindow(WindowRouter& router) {
  if (!checker_)
    return;
  UpdateChecker* checker = checker_;
  router.registerFactory(
      UpdateWindow::windowId,
      [checker]() -> QWidget* {
        auto* window = new UpdateWindow(*checker);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
      },
      WindowRouter::Placement::centred);
  QObject::connect(checker, &UpdateChecker::windowRequested, &router,
                   [&router] { router.open(UpdateWindow::windowId); });
}

}  // namespace tallyvane
