#pragma once

#include "app/system/MenuSpec.h"
#include "app/tray/ActivityMenuState.h"
#include "app/tray/TimerMenuState.h"

namespace tallyvane::CompanionMenu {

// The tray item's menu: an offered update, the timer section and the Auto Track line while signed
// in, the sign-in prompt while signed out, and the standing rows.
MenuSpec make(const ActivityMenuState& activity, const TimerMenuState& timers,
              const CompanionMenuActions& actions, const TimerMenuActions& timerActions);

}  // namespace tallyvane::CompanionMenu
