#include "app/shell/TallyvaneActivityApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>
#include <utility>

#include "app/activity/CompanionSource.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingRouter.h"
#include "app/onboarding/OnboardingView.h"
#include "app/shell/ApplicationUpdates.h"
#include "app/system/Preferences.h"
#include "app/system/SystemEvents.h"
#include "app/system/TaskbarPresence.h"
#include "app/tray/MenuBarExtra.h"
#include "app/updates/AppUpdater.h"

namespace tallyvane {

// What the onboarding window reaches of the shell.
class TallyvaneActivityApp::Router final : public OnboardingRouter {
 public:
  explicit Router(TallyvaneActivityApp& app) : app_(app) {}
  // Without a tray item the window is the way back to the application: it goes to the taskbar.
  void close() override {
    QWidget* window = app_.router_.window(WindowRouter::onboardingId);
    if (window && !app_.trayShown())
      window->showMinimized();
    else
      app_.router_.close(WindowRouter::onboardingId);
  }
  void open(const QString& id) override { app_.router_.open(id); }
  // The application comes forward with the window that is up: after "View Your Day" that is the
  // activity window, not the onboarding window it put on the taskbar, which an activation would
  // bring back over it.
  void activate() override {
    for (const QString& id : {WindowRouter::activityId, WindowRouter::onboardingId}) {
      QWidget* window = app_.router_.window(id);
      if (window && window->isVisible() && !window->isMinimized()) {
        window->raise();
        window->activateWindow();
        return;
      }
    }
  }
  bool trayShown() const override { return app_.trayShown(); }

 private:
  TallyvaneActivityApp& app_;
};

namespace {

DockPresence::Preferences dockPreferences(Preferences* preferences) {
  if (!preferences)
    return {};
  return {[preferences](const QString& key) { return preferences->boolValue(key.toStdString()); },
          [preferences](const QString& key, bool value) { preferences->setBool(key.toStdString(), value); }};
}

}  // namespace

TallyvaneActivityApp::TallyvaneActivityApp(ApplicationServices services,
                                           const ControllerFactory& makeControllers, QObject* parent)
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
  AppUpdater* updater = this->updater();
  commands_ = std::make_unique<ShellCommands>(
      ShellCommands::Actions{[this] { delegate_->showActivity(true); }, [this] { delegate_->requestQuit(); },
                             [this] { checkForUpdates(); }, [this] { startNewTimer(); }},
      updater && updater->isEnabled());
  if (updater && updater->isEnabled()) {
    commands_->checkForUpdates().setEnabled(updater->canCheckForUpdates());
    connect(updater, &AppUpdater::canCheckForUpdatesChanged, this,
            [this, updater] { commands_->checkForUpdates().setEnabled(updater->canCheckForUpdates()); });
  }
  onboardingRouter_ = std::make_unique<Router>(*this);
  reachable_.setSingleShot(true);
  reachable_.setInterval(trayWait);
  // A window on the taskbar is not enough: a desktop without a tray may have no taskbar either.
  connect(&reachable_, &QTimer::timeout, this, [this] {
    if (!trayShown() && !router_.hasWindowOnScreen() && !closedToTaskbar_)
      delegate_->showActivity(false);
  });
  trayAfterReady_.setSingleShot(true);
  trayAfterReady_.setInterval(trayWait);
  connect(&trayAfterReady_, &QTimer::timeout, this, [this] {
    FirstWindowRules::Flags flags = delegate_->windowFlags();
    FirstWindowRules::trayWaitEnded(flags);
    delegate_->setWindowFlags(flags);
  });
  connect(&router_, &WindowRouter::windowCreated, this, [this](const QString& id, QWidget* window) {
    commands_->attachTo(*window);
    if (id == WindowRouter::activityId)
      activityWindowCreated(*window);
    else if (id == WindowRouter::onboardingId)
      window->installEventFilter(this);
  });
  if (controllers_.registerWindows) {
    ShellWindows shell;
    shell.onboarding = onboardingRouter_.get();
    shell.activity.openSettings = [this] { delegate_->setShowingSettings(true); };
    shell.activity.openOnboarding = [this] {
      hideActivity();
      router_.open(WindowRouter::onboardingId);
    };
    shell.activity.explainScreenAccess = [this] {
      hideActivity();
      if (auto* view = dynamic_cast<OnboardingView*>(router_.open(WindowRouter::onboardingId)))
        view->explainScreenAccess();
    };
    shell.checkForUpdates = [this] { checkForUpdates(); };
    shell.delegate = delegate_.get();
    controllers_.registerWindows(router_, shell);
  }
}

TallyvaneActivityApp::~TallyvaneActivityApp() {
  // The windows show the controller: they go first, then the controller, then the delegate.
  router_.destroyAll();
  delegate_->attach({});
}

void TallyvaneActivityApp::showFirstWindow() {
  const CompanionSource& companion = *controllers_.companion;
  FirstWindowRules::Flags flags = delegate_->windowFlags();
  const FirstWindowRules::Situation situation{companion.connected(), companion.setupComplete(),
                                              controllers_.onboarding->autoTrackPostponed(),
                                              companion.ready()};
  const FirstWindowRules::Steps steps = FirstWindowRules::firstShow(situation, flags);
  apply(steps, flags);
  // The window is made only when the rules leave it on screen, so a launch never flashes it.
  if (!steps.hide)
    router_.open(WindowRouter::activityId);
}

void TallyvaneActivityApp::followController() {
  CompanionSource* companion = controllers_.companion;
  ready_.emplace(companion->ready());
  connected_.emplace(companion->connected());
  connect(companion, &CompanionSource::changed, this, [this, companion] {
    if (const auto ready = ready_->next(companion->ready())) {
      FirstWindowRules::Flags flags = delegate_->windowFlags();
      apply(FirstWindowRules::readyChanged(*ready, trayShown(), flags), flags);
      if (flags.hideWhenTrayShows)
        trayAfterReady_.start();
    }
    if (const auto connected = connected_->next(companion->connected()))
      apply(FirstWindowRules::connectionChanged(*connected), delegate_->windowFlags());
  });
}

void TallyvaneActivityApp::apply(const FirstWindowRules::Steps& steps, const FirstWindowRules::Flags& flags) {
  delegate_->setWindowFlags(flags);
  if (steps.updatePresence)
    delegate_->dock().scheduleUpdate();
  if (steps.hide)
    hideActivity();
  if (steps.openOnboarding)
    router_.open(WindowRouter::onboardingId);
}

void TallyvaneActivityApp::hideActivity() {
  QWidget* window = router_.window(WindowRouter::activityId);
  if (!window || !window->isVisible())
    return;
  // Without a tray item the window is the application's only way back: it goes to the taskbar.
  if (menuBarExtra_ && menuBarExtra_->hostAvailable() && showsInMenuBar())
    window->hide();
  else
    window->showMinimized();
}

void TallyvaneActivityApp::activityWindowCreated(QWidget& window) {
  window.installEventFilter(this);
  window.winId();
  if (QWindow* handle = window.windowHandle(); handle && handle != delegate_->dock().window()) {
    delegate_->dock().setWindow(handle);
    delegate_->dock().scheduleUpdate();
  }
}

AppUpdater* TallyvaneActivityApp::updater() const {
  return services_.updates ? &services_.updates->updater() : nullptr;
}

void TallyvaneActivityApp::checkForUpdates() {
  if (AppUpdater* updater = this->updater())
    updater->checkForUpdates();
}

void TallyvaneActivityApp::startNewTimer() {
  if (controllers_.allowsLauncherAction &&
      controllers_.allowsLauncherAction(DockMenu::LauncherAction::startNew))
    router_.open(WindowRouter::startTimerId);
}

void TallyvaneActivityApp::launch(const InstanceMessage& request) {
  pendingLaunch_ = request;
  QMetaObject::invokeMethod(this, &TallyvaneActivityApp::finishLaunch, Qt::QueuedConnection);
}

void TallyvaneActivityApp::finishLaunch() {
  if (!pendingLaunch_)
    return;
  OnboardingModel* model = controllers_.onboarding;
  // While the saved sign-in is still being read the first window cannot be chosen: it waits.
  if (model && model->connecting() && controllers_.companion) {
    if (!launchWaits_) {
      launchWaits_ = connect(controllers_.companion, &CompanionSource::changed, this, [this] {
        if (controllers_.onboarding->connecting())
          return;
        disconnect(std::exchange(launchWaits_, {}));
        finishLaunch();
      });
    }
    return;
  }
  const InstanceMessage request = *std::exchange(pendingLaunch_, std::nullopt);
  if (controllers_.companion && router_.hasFactory(WindowRouter::activityId)) {
    showFirstWindow();
    followController();
  } else if (model && (!model->connected() || !model->setupComplete())) {
    router_.open(WindowRouter::onboardingId);
  }
  FirstWindowRules::Flags flags = delegate_->windowFlags();
  flags.handledInitialWindow = true;
  delegate_->setWindowFlags(flags);
  keepReachable();
  if (request.kind != InstanceMessage::Kind::reopen)
    receive(request);
}

bool TallyvaneActivityApp::trayShown() const {
  return menuBarExtra_ && showsInMenuBar() && menuBarExtra_->hostAvailable();
}

void TallyvaneActivityApp::trayShownChanged() {
  if (auto* view = dynamic_cast<OnboardingView*>(router_.window(WindowRouter::onboardingId)))
    view->redraw();
  keepReachable();
  if (trayShown()) {
    // From now on a close hides into the tray; should the tray go, a window must come forward.
    closedToTaskbar_ = false;
    FirstWindowRules::Flags flags = delegate_->windowFlags();
    apply(FirstWindowRules::trayShowed(flags), flags);
  }
}

void TallyvaneActivityApp::keepReachable() {
  if (trayShown())
    reachable_.stop();
  else if (!reachable_.isActive())
    reachable_.start();
}

bool TallyvaneActivityApp::eventFilter(QObject* watched, QEvent* event) {
  // Closing the onboarding or the activity window while no tray shows the application puts it on
  // the taskbar, so a program that reads the screen never runs unseen; the quit closes every window
  // on its way out, and that close goes through.
  if (event->type() == QEvent::Close && !trayShown() && !delegate_->quitCoordinator().isQuitting() &&
      (watched == router_.window(WindowRouter::onboardingId) ||
       watched == router_.window(WindowRouter::activityId))) {
    event->ignore();
    static_cast<QWidget*>(watched)->showMinimized();
    closedToTaskbar_ = true;
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void TallyvaneActivityApp::receive(const InstanceMessage& message) {
  finishLaunch();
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
  if (menuBarExtra_)
    trayShownChanged();
  else
    reachable_.stop();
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
  trayShownChanged();
}

}  // namespace tallyvane
