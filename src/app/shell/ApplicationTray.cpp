#include "app/shell/ApplicationTray.h"

#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "app/autotrack/ActivityController.h"
#include "app/shell/TallyvaneActivityApp.h"
#include "app/shell/WindowRouter.h"
#include "app/system/StatusNotifierTray.h"
#include "app/system/UrlOpener.h"
#include "app/timers/TimerController.h"
#include "app/tray/CompanionMenu.h"
#include "app/tray/DockMenu.h"
#include "app/tray/TrayPresence.h"
#include "app/updates/AppUpdater.h"
#include "app/updates/UpdateWindowContent.h"

namespace tallyvane {

// What exists while the item is in the tray; the presence and label read the item, so they go first.
struct ApplicationTray::Shown {
  std::unique_ptr<StatusNotifierTray> item;
  std::unique_ptr<TrayPresence> presence;
  std::unique_ptr<TrayLabel> label;
};

ApplicationTray::ApplicationTray(TimerController& timers, ActivityController& activity,
                                 TallyvaneActivityApp& app, UrlOpener& urlOpener, ItemFactory makeItem,
                                 QObject* parent)
    : QObject(parent),
      timers_(timers),
      activity_(activity),
      app_(app),
      urlOpener_(urlOpener),
      makeItem_(std::move(makeItem)) {
  for (auto signal :
       {&TimerController::timerChanged, &TimerController::recentChanged, &TimerController::busyChanged,
        &TimerController::workspacesChanged, &TimerController::connectionChanged})
    connect(&timers_, signal, this, &ApplicationTray::stateChanged);
  for (auto signal : {&TimerController::availabilityChanged, &TimerController::actionErrorChanged,
                      &TimerController::clockChanged, &TimerController::todayChanged,
                      &TimerController::layoutChanged, &TimerController::showsSecondsChanged})
    connect(&timers_, signal, this, &ApplicationTray::stateChanged);
  for (auto signal : {&ActivityController::connectedChanged, &ActivityController::recordingChanged,
                      &ActivityController::setupCompleteChanged})
    connect(&activity_, signal, this, &ApplicationTray::stateChanged);
  if (AppUpdater* updater = app_.updater())
    connect(updater, &AppUpdater::availableVersionChanged, this, &ApplicationTray::stateChanged);
}

ApplicationTray::~ApplicationTray() {
  setQuicklist(nullptr);
  shown_.reset();
}

void ApplicationTray::setQuicklist(LauncherQuicklist* quicklist) {
  if (quicklist_)
    quicklist_->setMenuSource({}, {});
  quicklist_ = quicklist;
  if (!quicklist_)
    return;
  // The quicklist opening is the menu opening: an old read of the service is renewed.
  quicklist_->setMenuSource([this] { return dockMenu(); }, [this] { timers_.menuDidBeginTracking(); });
  quicklist_->refresh();
}

void ApplicationTray::setInserted(bool inserted) {
  if (inserted == (shown_ != nullptr))
    return;
  if (!inserted) {
    shown_.reset();
    app_.delegate().dock().scheduleUpdate();
    return;
  }
  auto shown = std::make_unique<Shown>();
  shown->item = makeItem_();
  shown->presence = std::make_unique<TrayPresence>(*shown->item, [this] { return menu(); });
  shown->label = std::make_unique<TrayLabel>([this] { return labelState(timers_); }, false);
  connect(shown->label.get(), &TrayLabel::pictureChanged, shown->presence.get(), &TrayPresence::setPicture);
  // Whether the tray shows us decides whether the taskbar entry may go.
  connect(shown->presence.get(), &TrayPresence::trayShownChanged, this, [this](bool) {
    app_.delegate().dock().scheduleUpdate();
    app_.trayShownChanged();
  });
  // The label's one ticking source is the controller's seconds clock (the minute clock and every
  // other change arrive through stateChanged).
  connect(&timers_.seconds(), &SecondsClock::nowChanged, shown->label.get(), &TrayLabel::refresh);
  shown_ = std::move(shown);
  shown_->label->refresh();
  app_.delegate().dock().scheduleUpdate();
}

bool ApplicationTray::hostAvailable() const {
  return shown_ && shown_->presence->trayShown();
}

void ApplicationTray::stateChanged() {
  if (quicklist_)
    quicklist_->refresh();
  if (!shown_)
    return;
  shown_->label->refresh();
  // A rebuild for changed state is not the user opening the menu: it reads nothing.
  rebuilding_ = true;
  shown_->presence->menuChanged();
  rebuilding_ = false;
}

TimerMenuState ApplicationTray::timerState(const TimerController& timers) {
  TimerMenuState state;
  state.availability = static_cast<TimerMenuState::Availability>(timers.availability());
  state.actionError = timers.actionError();
  state.timer = timers.timer();
  if (timers.timerStart())
    state.elapsedSeconds =
        std::max<std::int64_t>(0, MenuBarValues::elapsedBetween(*timers.timerStart(), timers.clock()));
  state.timerElsewhere = timers.timerElsewhere();
  state.todaySeconds = timers.todaySeconds();
  state.startAgain = timers.startAgain();
  state.busy = timers.busy();
  return state;
}

ActivityMenuState ApplicationTray::activityState(const ActivityController& activity) {
  ActivityMenuState state;
  state.connected = activity.connected();
  state.recording = activity.recording();
  state.setupComplete = activity.setupComplete();
  return state;
}

TrayLabelState ApplicationTray::labelState(TimerController& timers) {
  TrayLabelState state;
  state.minuteClock = timers.clock();
  state.secondsClock = timers.seconds().now();
  TimerController* source = &timers;
  state.valuesAt = [source](Date at) { return source->menuBarValues(at); };
  state.layout = timers.layout();
  state.running = timers.timer().has_value();
  state.warning = timers.actionError().has_value();
  // Money reads as the user's locale writes it.
  state.locale = QLocale().name().toStdString();
  return state;
}

std::string ApplicationTray::webAddress(const std::string& baseURL) {
  if (!baseURL.empty() && baseURL.back() == '/')
    return baseURL + "app";
  return baseURL + "/app";
}

MenuSpec ApplicationTray::menu() {
  // A menu about to show reads the service again when the last read is old.
  if (!rebuilding_)
    timers_.menuDidBeginTracking();

  CompanionMenuActions actions;
  actions.openActivity = [this] { app_.delegate().showActivity(false); };
  // A setup put off with "Not Now" is taken up again, so the window opens on the screen step.
  actions.setUpAutoTrack = [this] {
    activity_.resumeAutoTrackSetup();
    app_.router().open(WindowRouter::onboardingId);
  };
  // Signing in happens in the onboarding window, which goes on to the screen step afterwards.
  actions.signIn = [this] { app_.router().open(WindowRouter::onboardingId); };
  actions.openSettings = [this] { app_.delegate().showActivity(true); };
  actions.openWeb = [this] {
    urlOpener_.open(QUrl(QString::fromStdString(webAddress(activity_.client().baseURL()))));
  };
  actions.quit = [this] { app_.delegate().requestQuit(); };
  actions.update = [this] { app_.checkForUpdates(); };
  ActivityMenuState menuState = activityState(activity_);
  // The version is the feed's text: one line, capped; each menu host escapes it.
  if (const AppUpdater* updater = app_.updater(); updater && updater->availableVersion())
    menuState.availableVersion = UpdateWindowContent::shownVersion(*updater->availableVersion());

  TimerMenuActions timerActions;
  timerActions.stop = [this] { timers_.stop(); };
  timerActions.start = [this](const RecentTimer& recent) { timers_.start(recent); };
  timerActions.startNew = [this] { app_.router().open(WindowRouter::startTimerId); };
  timerActions.chooseWorkspace = [this] { app_.delegate().showActivity(false); };
  timerActions.signInAgain = [this] {
    activity_.disconnectSession();
    app_.router().open(WindowRouter::onboardingId);
  };
  timerActions.switchThere = [this](const std::string& workspaceID) {
    app_.delegate().showActivity(false);
    ActivityController* activity = &activity_;
    activity->tasks().spawn(
        [activity, workspaceID]() -> rt::Task<> { co_await activity->goToWorkspace(workspaceID); });
  };
  return CompanionMenu::make(menuState, timerState(timers_), actions, timerActions);
}

std::optional<MenuSpec> ApplicationTray::dockMenu() {
  if (!activity_.connected())
    return std::nullopt;
  TimerMenuActions actions;
  actions.stop = [this] { timers_.stop(); };
  actions.start = [this](const RecentTimer& recent) { timers_.start(recent); };
  actions.startNew = [this] { app_.router().open(WindowRouter::startTimerId); };
  return DockMenu::make(timerState(timers_), actions);
}

}  // namespace tallyvane
