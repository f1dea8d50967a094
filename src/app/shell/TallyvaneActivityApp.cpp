#include "app/shell/TallyvaneActivityApp.h"

#include <QCoreApplication>
#include <utility>

#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingRouter.h"
#include "app/onboarding/OnboardingView.h"
#include "app/onboarding/SignInSite.h"
#include "app/shell/MenuBarExtra.h"
#include "app/system/Preferences.h"
#include "app/system/SystemEvents.h"
#include "app/system/TaskbarPresence.h"
#include "app/updates/AppUpdater.h"

namespace tallyvane {

// What the onboarding window reaches of the shell.
class TallyvaneActivityApp::Router final : public OnboardingRouter {
 public:
  explicit Router(WindowRouter& windows) : windows_(windows) {}
  void close() override { windows_.close(WindowRouter::onboardingId); }
  void open(const QString& id) override { windows_.open(id); }
  void activate() override {
    if (QWidget* window = windows_.window(WindowRouter::onboardingId))
      window->activateWindow();
  }

 private:
  WindowRouter& windows_;
};

namespace {

DockPresence::Preferences dockPreferences(Preferences* preferences) {
  if (!preferences)
    return {};
  return {[preferences](const QString& key) { return preferences->boolValue(key.toStdString()); },
          [preferences](const QString& key, bool value) { preferences->setBool(key.toStdString(), value); }};
}

}  // namespace

TallyvaneActivityApp::TallyvaneActivityApp(Services services, const ControllerFactory& makeControllers,
                                           QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // 1. The delegate and the window presence; from here on URLs are taken and queued.
  delegate_ = std::make_unique<ActivityAppDelegate>(
      router_, dockPreferences(services_.preferences), *services_.taskbar,
      [this] { return menuBarExtra_ && menuBarExtra_->hostAvailable(); }, services_.callbackScheme,
      services_.exitLoop);
  if (services_.systemEvents)
    connect(services_.systemEvents, &SystemEvents::sessionEnding, this, [this] { delegate_->requestQuit(); });
  if (services_.preferences)
    connect(services_.preferences, &Preferences::changed, this, &TallyvaneActivityApp::followPreference);

  // 2. The one controller.
  if (makeControllers)
    controllers_ = makeControllers(*delegate_);
  delegate_->attach(controllers_);

  // 3. The windows and the commands.
  AppUpdater* updater = services_.updater;
  commands_ = std::make_unique<ShellCommands>(
      ShellCommands::Actions{[this] { delegate_->showActivity(true); }, [this] { delegate_->requestQuit(); },
                             [this] { checkForUpdates(); }},
      updater && updater->isEnabled());
  if (updater && updater->isEnabled()) {
    commands_->checkForUpdates().setEnabled(updater->canCheckForUpdates());
    connect(updater, &AppUpdater::canCheckForUpdatesChanged, this,
            [this, updater] { commands_->checkForUpdates().setEnabled(updater->canCheckForUpdates()); });
  }
  onboardingRouter_ = std::make_unique<Router>(router_);
  connect(&router_, &WindowRouter::windowCreated, this,
          [this](const QString&, QWidget* window) { commands_->attachTo(*window); });
  registerWindows();
}

TallyvaneActivityApp::~TallyvaneActivityApp() {
  // The windows show the controller: they go first, then the controller, then the delegate.
  router_.destroyAll();
  delegate_->attach({});
}

void TallyvaneActivityApp::registerWindows() {
  if (!controllers_.onboarding)
    return;
  router_.registerFactory(
      WindowRouter::onboardingId,
      [this]() -> QWidget* {
        const std::string server = services_.serverUrl;
        auto* view = new OnboardingView(
            *controllers_.onboarding, *onboardingRouter_, [server] { return signInSite(server); },
            services_.desktopEntry);
        view->setWindowTitle(onboardingTitle);
        view->setAttribute(Qt::WA_DeleteOnClose);
        return view;
      },
      WindowRouter::Placement::centred);
}

void TallyvaneActivityApp::checkForUpdates() {
  if (services_.updater)
    services_.updater->checkForUpdates();
}

void TallyvaneActivityApp::launch(const InstanceMessage& request) {
  OnboardingModel* model = controllers_.onboarding;
  if (model && (!model->connected() || !model->setupComplete()))
    router_.open(WindowRouter::onboardingId);
  delegate_->setHandledInitialWindow(true);
  if (request.kind != InstanceMessage::Kind::reopen)
    receive(request);
}

void TallyvaneActivityApp::receive(const InstanceMessage& message) {
  switch (message.kind) {
    case InstanceMessage::Kind::url:
      delegate_->receiveUrl(message.url);
      break;
    case InstanceMessage::Kind::reopen:
      delegate_->reopen();
      break;
    case InstanceMessage::Kind::startNew:
    case InstanceMessage::Kind::stopTimer:
      // A refused launcher action (signed out, nothing to stop, a stop in flight) still brings
      // the application forward, as a plain start would.
      const auto action = message.kind == InstanceMessage::Kind::startNew
                              ? DockMenu::LauncherAction::startNew
                              : DockMenu::LauncherAction::stopTimer;
      if (!controllers_.allowsLauncherAction || !controllers_.allowsLauncherAction(action)) {
        delegate_->reopen();
      } else if (message.kind == InstanceMessage::Kind::startNew) {
        router_.open(WindowRouter::startTimerId);
      } else if (controllers_.stopTimer) {
        controllers_.stopTimer();
      }
      break;
  }
}

void TallyvaneActivityApp::setMenuBarExtra(MenuBarExtra* extra) {
  menuBarExtra_ = extra;
  if (menuBarExtra_)
    menuBarExtra_->setInserted(showsInMenuBar());
  delegate_->dock().scheduleUpdate();
}

void TallyvaneActivityApp::menuBarExtraRemoved() {
  if (services_.preferences)
    services_.preferences->setBool(DockPresence::showInMenuBarKey.toStdString(), false);
}

bool TallyvaneActivityApp::showsInMenuBar() const {
  if (!services_.preferences)
    return true;
  return services_.preferences->boolValue(DockPresence::showInMenuBarKey.toStdString()).value_or(true);
}

void TallyvaneActivityApp::followPreference(const QString& key) {
  if (key != DockPresence::showInMenuBarKey)
    return;
  if (menuBarExtra_)
    menuBarExtra_->setInserted(showsInMenuBar());
  delegate_->dock().followStoredPreferences();
}

}  // namespace tallyvane
