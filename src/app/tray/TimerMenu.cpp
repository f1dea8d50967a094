#include "app/tray/TimerMenu.h"

#include "timers/TimerText.h"

namespace tallyvane::TimerMenu {
namespace {

using Availability = TimerMenuState::Availability;

template <typename F>
std::function<void()> orNothing(const F& action) {
  return [action] {
    if (action) {
      action();
    }
  };
}

}  // namespace

std::string titleLine(const RunningTimer& timer) {
  return TimerText::menuItem(timer.title(), 60);
}

std::string detailLine(const RunningTimer& timer, std::int64_t elapsedSeconds) {
  const std::string title = timer.title();
  const std::string detail =
      title == timer.projectName ? timer.clientName : timer.projectName + " \u00B7 " + timer.clientName;
  return TimerText::menuItem(detail + " \u00B7 " + TimerText::duration(elapsedSeconds), 60);
}

std::string workspaceName(const std::string& name) {
  return TimerText::menuItem(name, 40);
}

std::string startAgainAction(const RecentTimer& recent) {
  // The same key the recent list is made distinct by, so two rows never share it.
  return "start-again:" + recent.projectId + '\n' + TimerText::title(recent.note, recent.projectName) + '\n' +
         (recent.billable ? "billable" : "non-billable");
}

std::vector<MenuRow> rows(const TimerMenuState& state, const TimerMenuActions& actions) {
  std::vector<MenuRow> out;
  if (state.actionError) {
    out.push_back(MenuRow::line(*state.actionError, warningGlyph));
  }
  if (state.availability == Availability::reconnect) {
    out.push_back(MenuRow::line("You\u2019ve been signed out of Tallyvane."));
    out.push_back(MenuRow::button("Sign In Again\u2026", "sign-in-again", orNothing(actions.signInAgain)));
    return out;
  }
  if (state.availability == Availability::otherWorkspace) {
    out.push_back(MenuRow::line("This workspace doesn\u2019t track time."));
    out.push_back(MenuRow::button("Choose Another Workspace\u2026", "choose-workspace",
                                  orNothing(actions.chooseWorkspace)));
    return out;
  }
  if (state.availability == Availability::offline) {
    out.push_back(MenuRow::line("Can\u2019t reach Tallyvane"));
  }
  if (state.timer) {
    out.push_back(MenuRow::line(titleLine(*state.timer)));
    out.push_back(MenuRow::line(detailLine(*state.timer, state.elapsedSeconds)));
    if (state.timerElsewhere) {
      const std::string name = workspaceName(state.timerElsewhere->name);
      out.push_back(MenuRow::line("Running in " + name));
      const auto switchThere = actions.switchThere;
      const std::string id = state.timerElsewhere->id;
      out.push_back(MenuRow::button("Switch to " + name, "switch:" + id, [switchThere, id] {
        if (switchThere) {
          switchThere(id);
        }
      }));
    }
    out.push_back(MenuRow::button("Stop Timer", "stop", orNothing(actions.stop), !state.busy, "."));
  } else {
    out.push_back(MenuRow::line(state.availability == Availability::loading ? "Loading your timer\u2026"
                                                                            : "No timer running"));
  }
  if (state.todaySeconds) {
    out.push_back(MenuRow::line("Today: " + TimerText::duration(*state.todaySeconds)));
  }
  out.push_back(MenuRow::divider());
  if (!state.startAgain.empty()) {
    out.push_back(MenuRow::sectionHeader("Start Again"));
    if (state.timerElsewhere) {
      out.push_back(MenuRow::line("Stops your timer in " + workspaceName(state.timerElsewhere->name)));
    }
    const auto start = actions.start;
    for (const RecentTimer& recent : state.startAgain) {
      out.push_back(MenuRow::button(
          recent.menuTitle(), startAgainAction(recent),
          [start, recent] {
            if (start) {
              start(recent);
            }
          },
          !state.busy));
    }
  }
  out.push_back(MenuRow::button("Start New Timer\u2026", "start-new", orNothing(actions.startNew),
                                state.availability != Availability::loading, "n"));
  return out;
}

}  // namespace tallyvane::TimerMenu
