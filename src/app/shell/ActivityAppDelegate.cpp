#include "app/shell/ActivityAppDelegate.h"

#include <QGuiApplication>
#include <utility>

#include "app/onboarding/OnboardingModel.h"
#include "app/shell/ReopenRule.h"
#include "app/shell/WindowRouter.h"

namespace tallyvane {

ActivityAppDelegate::ActivityAppDelegate(WindowRouter& router, DockPresence::Preferences preferences,
                                         TaskbarPresence& taskbar, std::function<bool()> trayHostRunning,
                                         std::string callbackScheme, std::function<void()> exitLoop,
                                         QObject* parent)
    : QObject(parent),
      router_(router),
      dock_(std::move(preferences), taskbar, std::move(trayHostRunning)),
      quit_(std::move(exitLoop)),
      signInAnswers_(std::move(callbackScheme)) {
  // The application lives in the tray: closing its last window must not end it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
}

ActivityAppDelegate::~ActivityAppDelegate() {
  signInAnswers_.detach();
}

void ActivityAppDelegate::attach(const ApplicationControllers& controllers) {
  model_ = controllers.onboarding;
  quit_.setShutdown(controllers.shutdown);
  if (controllers.signIn)
    signInAnswers_.attach(controllers.signIn);
  else
    signInAnswers_.detach();
}

void ActivityAppDelegate::receiveUrl(std::string_view text) {
  signInAnswers_.receive(text);
}

void ActivityAppDelegate::reopen() {
  ReopenRule::Situation situation;
  situation.hasVisibleWindows = router_.hasVisibleWindows();
  situation.controllerAttached = model_ != nullptr;
  situation.connected = model_ && model_->connected();
  situation.setupComplete = model_ && model_->setupComplete();
  situation.canOpenWindows = router_.hasFactory(WindowRouter::onboardingId);
  switch (ReopenRule::decide(situation)) {
    case ReopenRule::Action::nothing:
      // A shown window may lie under others': it comes forward and takes the focus.
      router_.bringShownForward();
      break;
    case ReopenRule::Action::showActivity:
      showActivity(false);
      return;
    case ReopenRule::Action::resumeSetupAndOpenOnboarding:
      model_->resumeAutoTrackSetup();
      router_.open(WindowRouter::onboardingId);
      return;
    case ReopenRule::Action::resumeSetup:
      model_->resumeAutoTrackSetup();
      break;
  }
}

FirstWindowRules::Flags ActivityAppDelegate::windowFlags() const {
  return {handledInitialWindow_, hideWhenReady_, dock_.holdsForLaunch(), hideWhenTrayShows_};
}

void ActivityAppDelegate::setWindowFlags(const FirstWindowRules::Flags& flags) {
  handledInitialWindow_ = flags.handledInitialWindow;
  hideWhenReady_ = flags.hideWhenReady;
  hideWhenTrayShows_ = flags.hideWhenTrayShows;
  dock_.setHoldsForLaunch(flags.holdsForLaunch);
}

void ActivityAppDelegate::showActivity(bool settings) {
  FirstWindowRules::Flags flags = windowFlags();
  const FirstWindowRules::Steps steps = FirstWindowRules::broughtForward(flags);
  setWindowFlags(flags);
  if (steps.updatePresence)
    dock_.scheduleUpdate();
  // Until the activity window exists the onboarding window (its last step once set up) stands in.
  router_.open(router_.hasFactory(WindowRouter::activityId) ? WindowRouter::activityId
                                                            : WindowRouter::onboardingId);
  if (settings)
    setShowingSettings(true);
}

void ActivityAppDelegate::setShowingSettings(bool value) {
  if (showingSettings_ == value)
    return;
  showingSettings_ = value;
  Q_EMIT showingSettingsChanged(value);
}

}  // namespace tallyvane
