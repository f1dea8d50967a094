#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/activity/FirstWindowRules.h"
#include "app/shell/ActivityAppDelegate.h"
#include "app/shell/ApplicationControllers.h"
#include "app/shell/ApplicationServices.h"
#include "app/shell/InstanceMessage.h"
#include "app/shell/ShellCommands.h"
#include "app/shell/WindowRouter.h"

namespace tallyvane {

class AppUpdater;
class MenuBarExtra;

// The application object: it makes the shell's parts in a fixed order and wires them. First the
// delegate with the taskbar presence, so the URL intake takes callbacks from the start; then the
// controllers (through the factory main.cpp supplies), which register every window; then the
// commands. Windows are opened by id through `router()`; an incoming URL never opens one.
// Main thread only.
class TallyvaneActivityApp : public QObject {
  Q_OBJECT

 public:
  // Builds the controller. Called once, after the delegate exists; `delegate` is ready to receive.
  using ControllerFactory = std::function<ApplicationControllers(ActivityAppDelegate& delegate)>;

  static inline const QString activityTitle = QStringLiteral("Tallyvane");
  static inline const QString onboardingTitle = QStringLiteral("Welcome to Tallyvane");
  static inline const QString startTimerTitle = QStringLiteral("Start Timer");

  // Reads the preferences, the taskbar, the system events, the callback scheme, the loop's end and
  // the updater of `services`.
  TallyvaneActivityApp(ApplicationServices services, const ControllerFactory& makeControllers,
                       QObject* parent = nullptr);
  ~TallyvaneActivityApp() override;

  ActivityAppDelegate& delegate() { return *delegate_; }
  WindowRouter& router() { return router_; }
  ShellCommands& commands() { return *commands_; }
  AppUpdater* updater() const;

  // "Check for Updates…", the tray's update row and the settings sheet's button: the update
  // checker's own check, whose window comes forward; nothing without a checker.
  void checkForUpdates();

  // The first start's request: the launch rule, then what the command line asked for. Both run on
  // the event loop's first turn, after the tray item has gone out: the first window's build and
  // paint take longer than the whole item, and a panel's first read of the item would wait behind
  // them.
  void launch(const InstanceMessage& request);
  // A later start's request, handed over by the single-instance channel; one arriving before the
  // first start's has run comes after it.
  void receive(const InstanceMessage& message);

  // The tray item; the shell shows or hides it from "showInMenuBar" from now on.
  void setMenuBarExtra(MenuBarExtra* extra);
  // The user took the tray item away: remembered as "showInMenuBar" false.
  void menuBarExtraRemoved();
  bool showsInMenuBar() const;
  // Whether the desktop shows our tray item now. Without it the application is reached through a
  // window on the taskbar: the onboarding and activity windows stay there (closing them minimises
  // them, as the onboarding's "Done" does), the activity window stays up once the controller is
  // ready (unless a tray shows within `trayWait` of readiness: a panel may answer late), and when
  // no window is on screen one comes forward `trayWait` after the start or after the tray item went
  // away, unless the item shows meanwhile.
  bool trayShown() const;
  // The tray item came or went (the tray calls this).
  void trayShownChanged();
  static constexpr std::chrono::milliseconds trayWait{2000};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Router;
  void followPreference(const QString& key);
  // The first-window, ready and connection-loss rules of the activity window.
  void showFirstWindow();
  // Runs the first start's request, once.
  void finishLaunch();
  void followController();
  void apply(const FirstWindowRules::Steps& steps, const FirstWindowRules::Flags& flags);
  // Takes the activity window off the screen (down to the taskbar when no tray can bring it back).
  void hideActivity();
  // Ctrl+N: the start-timer window, where the tray's "Start New Timer…" would open it.
  void startNewTimer();
  void activityWindowCreated(QWidget& window);
  void keepReachable();

  ApplicationServices services_;
  WindowRouter router_;
  std::unique_ptr<ActivityAppDelegate> delegate_;
  ApplicationControllers controllers_;
  std::unique_ptr<Router> onboardingRouter_;
  std::unique_ptr<ShellCommands> commands_;
  MenuBarExtra* menuBarExtra_ = nullptr;
  std::optional<InstanceMessage> pendingLaunch_;
  // Set while the launch waits for the controller to finish connecting.
  QMetaObject::Connection launchWaits_;
  std::optional<ValueChange<bool>> ready_;
  std::optional<ValueChange<bool>> connected_;
  QTimer reachable_;
  // The user closed a window to the taskbar while no tray showed: that is the way back they chose.
  bool closedToTaskbar_ = false;
  // The wait for a tray after the controller became ready with none showing.
  QTimer trayAfterReady_;
};

}  // namespace tallyvane
