#pragma once

#include <functional>
#include <optional>

#include "app/system/MenuSpec.h"
#include "app/tray/TimerMenuState.h"

namespace tallyvane::DockMenu {

// The launcher entry's static actions ("--start-new", "--stop-timer").
enum class LauncherAction { startNew, stopTimer };

// The launcher's timer menu, a snapshot of `state`: nothing changes in it after it is made. None
// when timers cannot be used (signed out, or the controller disconnected, signed out by the
// service, or in a workspace that does not track time). Only `stop`, `start` and `startNew` of
// `actions` are used.
std::optional<MenuSpec> make(const TimerMenuState& state, const TimerMenuActions& actions);

// Whether a launcher's static action ("--start-new", "--stop-timer") may run now: never while
// signed out, and only where the launcher menu would offer it enabled. A refused action is
// handled as a plain reopen.
bool allows(LauncherAction action, bool signedIn, const TimerMenuState& state);

}  // namespace tallyvane::DockMenu
