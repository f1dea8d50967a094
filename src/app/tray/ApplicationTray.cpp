#include "app/tray/ApplicationTray.h"

#include <utility>

#include "app/system/StatusNotifierTray.h"
#include "app/tray/CompanionMenu.h"
#include "app/tray/DockMenu.h"
#include "app/tray/TimerMenuSource.h"
#include "app/tray/TrayCommands.h"
#include "app/tray/TrayLabel.h"
#include "app/tray/TrayPresence.h"

namespace tallyvane {

// What exists while the item is in the tray; the presence and label read the item, so they go first.
struct ApplicationTray::Shown {
  std::unique_ptr<StatusNotifierTray> item;
  std::unique_ptr<TrayPresence> presence;
  std::unique_ptr<TrayLabel> label;
};

ApplicationTray::ApplicationTray(TimerMenuSource& source, TrayCommands& commands, ItemFactory makeItem,
                                 QObject* parent)
    : QObject(parent), source_(source), commands_(commands), makeItem_(std::move(makeItem)) {
  connect(&source_, &TimerMenuSource::changed, this, &ApplicationTray::stateChanged);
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
  quicklist_->setMenuSource([this] { return dockMenu(); }, [this] { source_.menuWillOpen(); });
  quicklist_->refresh();
}

void ApplicationTray::setInserted(bool inserted) {
  if (inserted == (shown_ != nullptr))
    return;
  if (!inserted) {
    shown_.reset();
    commands_.itemChanged();
    return;
  }
  auto shown = std::make_unique<Shown>();
  shown->item = makeItem_();
  shown->presence = std::make_unique<TrayPresence>(*shown->item, [this] { return menu(); });
  shown->label = std::make_unique<TrayLabel>([this] { return source_.labelState(); }, false);
  connect(shown->label.get(), &TrayLabel::pictureChanged, shown->presence.get(), &TrayPresence::setPicture);
  // Whether the tray shows us decides whether the taskbar entry may go.
  connect(shown->presence.get(), &TrayPresence::trayShownChanged, this,
          [this](bool) { commands_.trayShownChanged(); });
  // The label's one ticking source is the controller's seconds clock (the minute clock and every
  // other change arrive through stateChanged).
  connect(&source_, &TimerMenuSource::secondsChanged, shown->label.get(), &TrayLabel::refresh);
  shown_ = std::move(shown);
  shown_->label->refresh();
  commands_.itemChanged();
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

std::string ApplicationTray::webAddress(const std::string& baseURL) {
  if (!baseURL.empty() && baseURL.back() == '/')
    return baseURL + "app";
  return baseURL + "/app";
}

MenuSpec ApplicationTray::menu() {
  // A menu about to show reads the service again when the last read is old.
  if (!rebuilding_)
    source_.menuWillOpen();

  CompanionMenuActions actions;
  actions.openActivity = [this] { commands_.showActivity(false); };
  // A setup put off with "Not Now" is taken up again, so the window opens on the screen step.
  actions.setUpAutoTrack = [this] {
    source_.resumeAutoTrackSetup();
    commands_.openOnboarding();
  };
  // Signing in happens in the onboarding window, which goes on to the screen step afterwards.
  actions.signIn = [this] { commands_.openOnboarding(); };
  actions.openSettings = [this] { commands_.showActivity(true); };
  actions.openWeb = [this] { commands_.openWeb(); };
  actions.quit = [this] { commands_.quit(); };
  actions.update = [this] { commands_.checkForUpdates(); };

  TimerMenuActions timerActions;
  timerActions.stop = [this] { source_.stopTimer(); };
  timerActions.start = [this](const RecentTimer& recent) { source_.startTimer(recent); };
  timerActions.startNew = [this] { commands_.openStartTimer(); };
  timerActions.chooseWorkspace = [this] { commands_.showActivity(false); };
  timerActions.signInAgain = [this] {
    source_.disconnectSession();
    commands_.openOnboarding();
  };
  timerActions.switchThere = [this](const std::string& workspaceID) {
    commands_.showActivity(false);
    source_.goToWorkspace(workspaceID);
  };
  return CompanionMenu::make(source_.activityState(), source_.timerState(), actions, timerActions);
}

std::optional<MenuSpec> ApplicationTray::dockMenu() {
  if (!source_.activityState().connected)
    return std::nullopt;
  TimerMenuActions actions;
  actions.stop = [this] { source_.stopTimer(); };
  actions.start = [this](const RecentTimer& recent) { source_.startTimer(recent); };
  actions.startNew = [this] { commands_.openStartTimer(); };
  return DockMenu::make(source_.timerState(), actions);
}

}  // namespace tallyvane
