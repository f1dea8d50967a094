#include "app/tray/CompanionMenu.h"

#include "app/tray/TimerMenu.h"

namespace tallyvane::CompanionMenu {
namespace {

std::function<void()> orNothing(const std::function<void()>& action) {
  return [action] {
    if (action) {
      action();
    }
  };
}

std::string autoTrackLine(const ActivityMenuState& activity) {
  if (activity.recording) {
    return "Auto Track: On";
  }
  return activity.setupComplete ? "Auto Track: Needs Attention" : "Auto Track: Off";
}

}  // namespace

MenuSpec make(const ActivityMenuState& activity, const TimerMenuState& timers,
              const CompanionMenuActions& actions, const TimerMenuActions& timerActions) {
  MenuSpec menu;
  auto& rows = menu.rows;
  if (activity.availableVersion) {
    rows.push_back(MenuRow::button("Update to Tallyvane " + *activity.availableVersion + "\u2026", "update",
                                   orNothing(actions.update)));
    rows.push_back(MenuRow::divider());
  }
  // While connecting, the standing rows alone.
  if (!activity.connecting) {
    if (activity.connected) {
      for (MenuRow& row : TimerMenu::rows(timers, timerActions)) {
        rows.push_back(std::move(row));
      }
      rows.push_back(MenuRow::divider());
      rows.push_back(MenuRow::line(autoTrackLine(activity)));
      rows.push_back(MenuRow::button("Open Tallyvane", "open", orNothing(actions.openActivity)));
      if (!activity.setupComplete) {
        rows.push_back(
            MenuRow::button("Set Up Auto Track\u2026", "set-up", orNothing(actions.setUpAutoTrack)));
      }
    } else {
      rows.push_back(MenuRow::line("Sign in to use timers and Auto Track."));
      rows.push_back(MenuRow::button("Sign In\u2026", "sign-in", orNothing(actions.signIn)));
    }
    rows.push_back(MenuRow::divider());
  }
  rows.push_back(MenuRow::button("Settings\u2026", "settings", orNothing(actions.openSettings), true, ","));
  rows.push_back(MenuRow::button("Open Tallyvane on the Web", "web", orNothing(actions.openWeb)));
  rows.push_back(MenuRow::divider());
  rows.push_back(MenuRow::button("Quit Tallyvane", "quit", orNothing(actions.quit), true, "q"));
  return menu;
}

}  // namespace tallyvane::CompanionMenu
