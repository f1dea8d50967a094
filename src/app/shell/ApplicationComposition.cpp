#include "app/shell/ApplicationComposition.h"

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
#include "app/shell/ApplicationTray.h"
#include "app/shell/Relaunch.h"
#include "app/shell/WindowRouter.h"
#include "app/system/NetworkMonitor.h"
#include "app/system/SystemEvents.h"
#include "app/system/UrlOpener.h"
#include "app/timers/StartTimerView.h"
#include "app/timers/TimerController.h"
#include "app/tray/DockMenu.h"

namespace tallyvane {

ApplicationComposition::ApplicationComposition(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  ActivityControllerDependencies dependencies;
  dependencies.preferences = services_.preferences;
  dependencies.credentials = services_.credentials;
  dependencies.loginItem = services_.loginItem;
  dependencies.urlOpener = services_.urlOpener;
  dependencies.systemEvents = services_.systemEvents;
  dependencies.network = services_.network;
  dependencies.screenAccessPreflight = services_.screenAccessPreflight;
  dependencies.executor = services_.executor;
  dependencies.pools = services_.pools;
  dependencies.dataRoot =
      services_.dataRoot.empty() ? ActivityController::defaultDataRoot() : services_.dataRoot;
  dependencies.arguments = services_.arguments;
  dependencies.configuredServer = services_.configuredServer;
  dependencies.makeTransport = services_.makeTransport;
  dependencies.startRelaunch = [](const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments)
      list.append(QString::fromStdString(argument));
    return Relaunch::start(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath(), list);
  };
  dependencies.quit = services_.quit;
  if (services_.addCollection)
    services_.addCollection(dependencies);
  // The icons the service asks for come from the desktop's own application entries.
  dependencies.iconLocator = ApplicationIconLocator::fromEnvironment();
  // The Auto Track controller settles the origin and hands its client over; the one timer
  // controller is made with it and kept here, the controller driving it through an adapter.
  dependencies.makeTimers = [this](const TallyvaneClient& client) -> std::unique_ptr<TimerControl> {
    timers_ = std::make_unique<TimerController>(*services_.executor, services_.pools, *services_.preferences,
                                                client);
    return std::make_unique<TimerControlAdapter>(*timers_);
  };
  activity_ = std::make_unique<ActivityController>(std::move(dependencies));
  onboarding_ = std::make_unique<ActivityOnboardingModel>(*activity_);
  tasks_ = std::make_unique<rt::TaskScope>(*services_.executor);
  companion_ = std::make_unique<ActivityCompanionSource>(*activity_, *timers_);
  appearance_ = std::make_unique<FixedAppearancePreference>();
  icons_ = std::make_unique<ApplicationIconCache>(ApplicationIconLocator({}, {}));
  wireEvents();
}

ApplicationComposition::~ApplicationComposition() {
  // Starts and sign-ins in flight end before the controllers they call go.
  tasks_.reset();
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
  controllers.makeActivityWindow = [this](CompanionView::Actions actions) {
    return makeActivityWindow(std::move(actions));
  };
  controllers.allowsLauncherAction = [this](DockMenu::LauncherAction action) {
    return DockMenu::allows(action, activity_->connected(), ApplicationTray::timerState(*timers_));
  };
  return controllers;
}

void ApplicationComposition::registerWindows(WindowRouter& router) {
  // Made anew at each opening, so it starts empty: Return never starts an earlier note again.
  router.registerFactory(WindowRouter::startTimerId, [this]() -> QWidget* {
    auto* view = new StartTimerView(*timers_, *tasks_);
    view->setAttribute(Qt::WA_DeleteOnClose);
    return view;
  });
}

QWidget* ApplicationComposition::makeActivityWindow(CompanionView::Actions actions) {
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
  // Every activation of the application checks screen access again.
  ActivityController* activity = activity_.get();
  rt::TaskScope* tasks = tasks_.get();
  connect(qApp, &QGuiApplication::applicationStateChanged, view,
          [activity, tasks](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
              tasks->spawn([activity]() -> rt::Task<> { co_await activity->refreshPermission(); });
          });
  return view;
}

void ApplicationComposition::completeSignIn(const std::string& url, std::function<void()> done) {
  ActivityController* activity = activity_.get();
  tasks_->spawn([activity, url, done = std::move(done)]() -> rt::Task<> {
    co_await activity->completeSignIn(url);
    done();
  });
}

}  // namespace tallyvane
