#pragma once

#include <functional>
#include <memory>

#include "app/activity/CompanionView.h"
#include "app/shell/InstanceMessage.h"
#include "app/shell/QuitCoordinator.h"
#include "app/tray/DockMenu.h"

namespace tallyvane {

class CompanionSource;
class OnboardingModel;
class SignInSink;

// What the shell needs of the application's controller. main.cpp fills it once, right after the
// shell's delegate and URL intake exist and before any window is made; a member left empty makes
// the shell do without (no sign-in delivery, an immediate quit, ...).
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
  // What the activity window shows, and the window's maker (given the shell's actions; the
  // manage action may be left for the maker). Without them there is no activity window.
  CompanionSource* companion = nullptr;
  std::function<QWidget*(CompanionView::Actions actions)> makeActivityWindow;
  // Keeps what the factory built alive until the shell's windows are gone.
  std::shared_ptr<void> owner;
};

}  // namespace tallyvane
