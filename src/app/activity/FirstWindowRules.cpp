#include "app/activity/FirstWindowRules.h"

namespace tallyvane {

FirstWindowRules::Steps FirstWindowRules::firstShow(const Situation& situation, Flags& flags) {
  Steps steps;
  if (flags.handledInitialWindow)
    return steps;
  flags.handledInitialWindow = true;
  if (situation.connected && (situation.setupComplete || situation.autoTrackPostponed)) {
    if (situation.setupComplete) {
      flags.hideWhenReady = true;
      flags.holdsForLaunch = true;
      steps.updatePresence = true;
      if (!situation.ready)
        return steps;
      flags.hideWhenReady = false;
      flags.holdsForLaunch = false;
    }
    steps.hide = true;
    return steps;
  }
  steps.hide = true;
  steps.openOnboarding = true;
  steps.activate = true;
  return steps;
}

FirstWindowRules::Steps FirstWindowRules::broughtForward(Flags& flags) {
  flags.hideWhenReady = false;
  flags.holdsForLaunch = false;
  flags.hideWhenTrayShows = false;
  return Steps{.updatePresence = true};
}

FirstWindowRules::Steps FirstWindowRules::readyChanged(bool ready, bool trayShown, Flags& flags) {
  if (!ready || !flags.hideWhenReady)
    return {};
  flags.hideWhenReady = false;
  flags.holdsForLaunch = false;
  flags.hideWhenTrayShows = !trayShown;
  return Steps{.updatePresence = true, .hide = trayShown};
}

FirstWindowRules::Steps FirstWindowRules::trayShowed(Flags& flags) {
  if (!flags.hideWhenTrayShows)
    return {};
  flags.hideWhenTrayShows = false;
  return Steps{.hide = true};
}

void FirstWindowRules::trayWaitEnded(Flags& flags) {
  flags.hideWhenTrayShows = false;
}

FirstWindowRules::Steps FirstWindowRules::connectionChanged(bool connected) {
  if (connected)
    return {};
  return Steps{.hide = true, .openOnboarding = true, .activate = true};
}

}  // namespace tallyvane
