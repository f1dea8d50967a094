#pragma once

#include <functional>
#include <memory>

#include "app/activity/CompanionView.h"
#include "app/shell/InstanceMessage.h"
#include "app/shell/QuitCoordinator.h"
#include "app/tray/DockMenu.h"

namespace tallyvane {

class ActivityAppDelegate;
class CompanionSource;
class OnboardingModel;
class OnboardingRouter;
class SignInSink;
class WindowRouter;

// What the application's windows reach of the shell.
struct ShellWindows {
  // The onboarding window's way back to the shell.
  OnboardingRouter* onboarding = nullptr;
  // The activity window's settings and onboarding actions; its manage action is left to the
  // window's maker.
  CompanionView::Actions activity;
  // Holds whether the settings sheet is shown: the activity window presents it when asked and
  // clears the request when it closes.
  ActivityAppDelegate* delegate = nullptr;
  // The settings sheet's "Check for Updates…": the shell's one update check.
  std::function<void()> checkForUpdates;
};

// What the shell needs of the application's controllers. The composition fills it once, right
// after the shell's delegate and URL intake exist and before any window is made; a member left
// empty makes the shell do without (no windows, no sign-in delivery, an immediate quit, ...).
struct ApplicationControllers {
  // The controller as the onboarding window and the reopen rule see it.
  OnboardingModel* onboarding = nullptr;
  // Where sign-in callbacks go, oldest first, one at a time.
  SignInSink* signIn = nullptr;
  // Runs the controller's shutdown and calls `done` when it has finished; the event loop ends
  // only then.
  QuitCoordinator::Shutdown shutdown;
  // The launcher's "Stop Timer" action.
  std::function<void()> stopTimer;
  // Whether a launcher action ("start-new", "stop-timer") may run now: not while signed out, and
  // only where the launcher's own menu would offer it. Without it every such action is refused.
  std::function<bool(DockMenu::LauncherAction action)> allowsLauncherAction;
  // What the activity window shows, for the shell's first-window rules.
  CompanionSource* companion = nullptr;
  // Registers every window of the application with the router, in one place.
  std::function<void(WindowRouter& router, const ShellWindows& shell)> registerWindows;
  // Keeps what the factory built alive until the shell's windows are gone.
  std::shared_ptr<void> owner;
};

}  // namespace tallyvane
