#pragma once

namespace tallyvane {

// What opening the running application again (its launcher, a second start) does when no window
// of it is shown. In every case the application is activated afterwards.
namespace ReopenRule {

enum class Action {
  nothing,                       // a window is shown: only activate
  showActivity,                  // bring the activity window forward
  resumeSetupAndOpenOnboarding,  // end a postponed setup, then open the onboarding window
  resumeSetup,                   // as above, but no window can be opened yet
};

struct Situation {
  bool hasVisibleWindows = false;
  bool controllerAttached = false;
  bool connected = false;
  bool setupComplete = false;
  bool canOpenWindows = false;  // the window-opening action is known
};

Action decide(const Situation& situation);

}  // namespace ReopenRule
}  // namespace tallyvane
