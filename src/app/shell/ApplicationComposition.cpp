#include "app/shell/ApplicationComposition.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QLocale>
#include <QUrl>
#include <utility>

#include "app/activity/CompanionView.h"
#include "app/autotrack/ActivityController.h"
#include "app/autotrack/TimerControlAdapter.h"
#include "app/calendar/ActivityCalendarSource.h"
#include "app/calendar/ActivityCalendarView.h"
#include "app/calendar/CalendarController.h"
#include "app/calendar/CalendarLaneBinding.h"
#include "app/calendar/CalendarText.h"
#include "app/calendar/TimeEntryInspector.h"
#include "app/onboarding/ActivityOnboardingModel.h"
#include "app/onboarding/OnboardingView.h"
#include "app/onboarding/SignInSite.h"
#include "app/settings/SettingsSheet.h"
#include "app/shell/ActivityAppDelegate.h"
#include "app/shell/ApplicationUpdates.h"
#include "app/shell/Relaunch.h"
#include "app/shell/ShellTimerMenuSource.h"
#include "app/shell/TallyvaneActivityApp.h"
#include "app/shell/WindowRouter.h"
#include "app/style/PortalAppearancePreference.h"
#include "app/system/NetworkMonitor.h"
#include "app/system/SystemEvents.h"
#include "app/system/UrlOpener.h"
#include "app/timers/StartTimerView.h"
#include "app/timers/TimerController.h"
#include "app/tray/ApplicationTray.h"
#include "app/tray/DockMenu.h"

namespace tallyvane {

ApplicationComposition::ApplicationComposition(ApplicationServices services, std::function<void()> quit,
                                               QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // One transport for both controllers' clients. The origin is settled by the Auto Track
  // controller's own rule; the one timer controller is made first with that client and kept here,
  // outliving the Auto Track controller that drives it through an adapter.
  const std::shared_ptr<const QelTransport> transport = services_.makeTransport();
  services_.makeTransport = [transport] { return transport; };
  timers_ = std::make_unique<TimerController>(
      *services_.executor, services_.pools, *services_.preferences,
      TallyvaneClient(ActivityController::serviceOrigin(services_.arguments, services_.configuredServer),
                      transport));
  activity_ = std::make_unique<ActivityController>(dependencies(std::move(quit)));
  onboarding_ = std::make_unique<ActivityOnboardingModel>(*activity_);
  tasks_ = std::make_unique<rt::TaskScope>(*services_.executor);
  companion_ = std::make_unique<ActivityCompanionSource>(*activity_, *timers_);
  // The desktop's colour scheme and motion wishes come from its portal; a portal that does not
  // answer leaves them as the fixed preference has them (no scheme wish, motion on).
  if (QDBusConnection::sessionBus().isConnected())
    appearance_ = std::make_unique<PortalAppearancePreference>();
  else
    appearance_ = std::make_unique<FixedAppearancePreference>();
  palette_ = std::make_unique<ApplicationPalette>(*appearance_);
  icons_ = std::make_unique<ApplicationIconCache>(ApplicationIconLocator({}, {}));
  // The desktop entries are read where the icons' are: off the main thread, behind the desktop.
  settings_ =
      std::make_unique<SettingsSheetMaker>(*activity_, *timers_, *services_.executor,
                                           services_.pools.lowPriority, services_.urlOpener, *appearance_);
  wireEvents();
}

ActivityControllerDependencies ApplicationComposition::dependencies(std::function<void()> quit) const {
  ActivityControllerDependencies dependencies;
  dependencies.preferences = services_.preferences;
  dependencies.credentials = services_.credentials;
  dependencies.loginItem = services_.loginItem;
  dependencies.urlOpener = services_.urlOpener;
  dependencies.systemEvents = services_.systemEvents;
  dependencies.network = services_.network;
  dependencies.executor = services_.executor;
  dependencies.pools = services_.pools;
  dependencies.dataRoot =
      services_.dataRoot.empty() ? ActivityController::defaultDataRoot() : services_.dataRoot;
  dependencies.arguments = services_.arguments;
  dependencies.configuredServer = services_.configuredServer;
  dependencies.makeTransport = services_.makeTransport;
  dependencies.timers = std::make_unique<TimerControlAdapter>(*timers_);
  dependencies.startRelaunch = [](const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments)
      list.append(QString::fromStdString(argument));
    return Relaunch::start(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath(), list);
  };
  dependencies.quit = std::move(quit);
  // The icons the service asks for come from the desktop's own application entries.
  dependencies.iconLocator = ApplicationIconLocator::fromEnvironment();
  dependencies.ownIdentity = services_.ownIdentity;
  // What the collection reads from the desktop; without one (no X display) the screen counts as
  // unreadable and nothing is collected.
  dependencies.desktop = services_.desktop;
  return dependencies;
}

ApplicationComposition::~ApplicationComposition() {
  // Starts and sign-ins in flight end before the controllers they call go.
  tasks_.reset();
  settings_.reset();
  companion_.reset();
  onboarding_.reset();
  activity_.reset();
  timers_.reset();
}

void ApplicationComposition::wireEvents() {
  TimerController* timers = timers_.get();
  if (SystemEvents* events = services_.systemEvents) {
    connect(events, &SystemEvents::willSleep, timers,
            [timers](const SleepDeferral&) { timers->willSleep(); });
    connect(events, &SystemEvents::didWake, timers, &TimerController::didWake);
    connect(events, &SystemEvents::screensDidSleep, timers, &TimerController::screensDidSleep);
    connect(events, &SystemEvents::screensDidWake, timers, &TimerController::screensDidWake);
    connect(events, &SystemEvents::sessionDidResignActive, timers, &TimerController::sessionDidResignActive);
    connect(events, &SystemEvents::sessionDidBecomeActive, timers, &TimerController::sessionDidBecomeActive);
    connect(events, &SystemEvents::dayChanged, timers, &TimerController::dayChanged);
    connect(events, &SystemEvents::timeZoneChanged, timers, &TimerController::timeZoneChanged);
    connect(events, &SystemEvents::clockChanged, timers, &TimerController::systemClockChanged);
  }
  if (NetworkMonitor* network = services_.network) {
    connect(network, &NetworkMonitor::pathChanged, timers, &TimerController::networkPathChanged);
    // The path as it is now: started offline, the stream connects as soon as the network comes.
    timers->networkPathChanged(network->isUsable());
  }
}

ApplicationControllers ApplicationComposition::controllers() {
  ApplicationControllers controllers;
  controllers.onboarding = onboarding_.get();
  controllers.signIn = this;
  // The quit completes once the controller has stopped its work and saved the open observation.
  controllers.shutdown = [this](std::function<void()> done) {
    tasks_->spawn([this, done = std::move(done)]() -> rt::Task<> {
      co_await activity_->shutdown();
      done();
    });
  };
  controllers.stopTimer = [this] { timers_->stop(); };
  controllers.companion = companion_.get();
  controllers.registerWindows = [this](WindowRouter& router, const ShellWindows& shell) {
    registerWindows(router, shell);
  };
  controllers.allowsLauncherAction = [this](DockMenu::LauncherAction action) {
    return DockMenu::allows(action, activity_->connected(), ShellTimerMenuSource::timerState(*timers_));
  };
  return controllers;
}

void ApplicationComposition::registerWindows(WindowRouter& router, const ShellWindows& shell) {
  // The web site the sign-in step names is the one of the origin the controller settled.
  if (shell.onboarding)
    registerOnboardingWindow(router, *onboarding_, *shell.onboarding, activity_->client().baseURL(),
                             services_.desktopEntry);
  // Made anew at each opening, so it starts empty: Return never starts an earlier note again.
  router.registerFactory(
      WindowRouter::startTimerId,
      [this]() -> QWidget* {
        auto* view = new StartTimerView(*timers_, *tasks_);
        view->setAttribute(Qt::WA_DeleteOnClose);
        return view;
      },
      WindowRouter::Placement::centred);
  router.registerFactory(
      WindowRouter::activityId, [this, shell]() -> QWidget* { return makeActivityWindow(shell); },
      WindowRouter::Placement::centred);
  if (services_.updates)
    services_.updates->registerWindow(router);
}

void ApplicationComposition::registerOnboardingWindow(WindowRouter& router, OnboardingModel& model,
                                                      OnboardingRouter& shell, const std::string& origin,
                                                      const QUrl& desktopEntry) {
  router.registerFactory(
      WindowRouter::onboardingId,
      [&model, &shell, origin, desktopEntry]() -> QWidget* {
        auto* view = new OnboardingView(
            model, shell, [origin] { return signInSite(origin); }, desktopEntry);
        view->setWindowTitle(TallyvaneActivityApp::onboardingTitle);
        view->setAttribute(Qt::WA_DeleteOnClose);
        return view;
      },
      WindowRouter::Placement::centred);
}

QWidget* ApplicationComposition::makeActivityWindow(const ShellWindows& shell) {
  CompanionView::Actions actions = shell.activity;
  if (!actions.manageWorkspaces) {
    actions.manageWorkspaces = [this] {
      if (services_.urlOpener)
        services_.urlOpener->open(
            QUrl(QString::fromStdString(ApplicationTray::webAddress(activity_->client().baseURL()))));
    };
  }
  auto source = std::make_unique<ActivityCalendarSource>(*activity_);
  auto calendarController = std::make_unique<CalendarController>(
      *source, CalendarText(Calendar::current(), QLocale().name().toStdString()), *services_.executor);
  ApplicationIconCache* icons = icons_.get();
  auto* calendar =
      new ActivityCalendarView(*calendarController, *appearance_,
                               [icons](const std::optional<std::string>& id) { return icons->icon(id); });
  auto binding = std::make_unique<CalendarLaneBinding>(*calendar, *appearance_);
  auto* view =
      new CompanionView(*companion_, *appearance_, *services_.executor, std::move(actions), calendar);
  std::vector<std::unique_ptr<QObject>> under;
  under.push_back(std::move(source));
  under.push_back(std::move(calendarController));
  view->adoptCalendarParts(std::move(binding), std::move(under));
  view->setWindowTitle(TallyvaneActivityApp::activityTitle);
  view->resize(1120, 760);
  // Every activation of the application checks screen access again.
  ActivityController* activity = activity_.get();
  rt::TaskScope* tasks = tasks_.get();
  connect(qApp, &QGuiApplication::applicationStateChanged, view,
          [activity, tasks](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
              tasks->spawn([activity]() -> rt::Task<> { co_await activity->refreshPermission(); });
          });
  if (shell.delegate)
    presentSettings(*view, shell);
  return view;
}

void ApplicationComposition::presentSettings(QWidget& window, const ShellWindows& shell) {
  ActivityAppDelegate& delegate = *shell.delegate;
  SettingsSheetShell sheetShell;
  sheetShell.dock = &delegate.dock();
  sheetShell.updater = services_.updates ? &services_.updates->updater() : nullptr;
  // The sheet has closed by then: the window steps back for onboarding.
  sheetShell.signIn = shell.activity.openOnboarding;
  sheetShell.checkForUpdates = shell.checkForUpdates;
  // A new sheet at each showing, window-modal over the activity window; closing it ends the
  // shell's request.
  connect(&delegate, &ActivityAppDelegate::showingSettingsChanged, &window,
          [this, &window, &delegate, sheetShell](bool showing) {
            if (!showing)
              return;
            SettingsSheet* sheet = settings_->make(window, sheetShell);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            connect(sheet, &QDialog::finished, &delegate,
                    [&delegate] { delegate.setShowingSettings(false); });
            sheet->open();
          });
}

void ApplicationComposition::completeSignIn(const std::string& url, std::function<void()> done) {
  ActivityController* activity = activity_.get();
  tasks_->spawn([activity, url, done = std::move(done)]() -> rt::Task<> {
    co_await activity->completeSignIn(url);
    done();
  });
}

}  // namespace tallyvane
