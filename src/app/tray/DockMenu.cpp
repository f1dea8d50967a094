#include "app/tray/DockMenu.h"

#include "app/tray/TimerMenu.h"
#include "timers/TimerText.h"

namespace tallyvane::DockMenu {
namespace {

using Availability = TimerMenuState::Availability;

bool usable(Availability availability) {
  return availability == Availability::loading || availability == Availability::ready ||
         availability == Availability::offline;
}

}  // namespace

std::optional<MenuSpec> make(const TimerMenuState& state, const TimerMenuActions& actions) {
  if (!usable(state.availability)) {
    return std::nullopt;
  }
  MenuSpec menu;
  auto& rows = menu.rows;
  if (state.timer) {
    rows.push_back(MenuRow::line(TimerMenu::titleLine(*state.timer)));
    rows.push_back(MenuRow::line(TimerMenu::detailLine(*state.timer, state.elapsedSeconds)));
    if (state.timerElsewhere) {
      rows.push_back(MenuRow::line("Running in " + TimerMenu::workspaceName(state.timerElsewhere->name)));
    }
    const auto stop = actions.stop;
    rows.push_back(MenuRow::button(
        "Stop Timer", "stop",
        [stop] {
          if (stop) {
            stop();
          }
        },
        !state.busy));
  } else {
    rows.push_back(MenuRow::line(state.availability == Availability::loading ? "Loading your timer\u2026"
                                                                             : "No timer running"));
  }
  if (state.todaySeconds) {
    rows.push_back(MenuRow::line("Today: " + TimerText::duration(*state.todaySeconds)));
  }
  if (!state.startAgain.empty()) {
    rows.push_back(MenuRow::divider());
    rows.push_back(MenuRow::sectionHeader("Start Again"));
    const auto start = actions.start;
    for (const RecentTimer& recent : state.startAgain) {
      rows.push_back(MenuRow::button(
          recent.menuTitle(), TimerMenu::startAgainAction(recent),
          [start, recent] {
            if (start) {
              start(recent);
            }
          },
          !state.busy));
    }
  }
  rows.push_back(MenuRow::divider());
  const auto startNew = actions.startNew;
  rows.push_back(MenuRow::button(
      "Start New Timer\u2026", "start-new",
      [startNew] {
        if (startNew) {
          startNew();
        }
      },
      state.availability != Availability::loading));
  return menu;
}

bool allows(LauncherAction action, bool signedIn, const TimerMenuState& state) {
  if (!signedIn || !usable(state.availability)) {
    return false;
  }
  switch (action) {
    case LauncherAction::startNew:
      return state.availability != Availability::loading;
    case LauncherAction::stopTimer:
      return state.timer.has_value() && !state.busy;
  }
  return true;
}

}  // namespace tallyvane::DockMenu
