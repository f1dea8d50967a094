#include "app/shell/ReopenRule.h"

namespace tallyvane::ReopenRule {

Action decide(const Situation& s) {
  if (s.hasVisibleWindows)
    return Action::nothing;
  if (!s.controllerAttached)
    return Action::showActivity;
  if (s.connected && s.setupComplete)
    return Action::showActivity;
  return s.canOpenWindows ? Action::resumeSetupAndOpenOnboarding : Action::resumeSetup;
}

}  // namespace tallyvane::ReopenRule
