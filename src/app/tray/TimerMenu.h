#pragma once

#include <string>
#include <vector>

#include "app/system/MenuSpec.h"
#include "app/tray/TimerMenuState.h"

namespace tallyvane::TimerMenu {

// The icon of the failure line.
inline constexpr const char* warningGlyph = "dialog-warning";

// The timer's first line: its title on one line, cut at 60 characters.
std::string titleLine(const RunningTimer& timer);
// The client (or project and client) and the running time, cut as a whole at 60 characters.
std::string detailLine(const RunningTimer& timer, std::int64_t elapsedSeconds);
// A workspace name as menus show it: on one line, cut at 40 characters.
std::string workspaceName(const std::string& name);

// The action id of a "Start Again" row: what the row starts (project, title, billable), not the
// entry it was read from, so a click sent just before the next read (which names a newer entry
// for the same timer) still starts it.
std::string startAgainAction(const RecentTimer& recent);

// The timer section at the top of the tray menu while signed in.
std::vector<MenuRow> rows(const TimerMenuState& state, const TimerMenuActions& actions);

}  // namespace tallyvane::TimerMenu
