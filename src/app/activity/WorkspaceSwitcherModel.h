#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/activity/WorkspaceChoices.h"
#include "app/activity/WorkspaceRowModel.h"
#include "timers/TimerWorkspace.h"

namespace tallyvane {

// The switcher button and its list, derived from one WorkspaceChoices. Pure.
struct WorkspaceSwitcherModel {
  WorkspaceChoices choices;

  static inline const char* const switchingText = "Switching\u2026";

  // The workspace in which the running timer runs when that is not the current one.
  std::optional<TimerWorkspace> elsewhere() const;
  // The name the button shows: "Switching…" during a switch, else the current name cut at 28.
  std::string labelName() const;
  // The button shows the timer symbol before its name.
  bool labelShowsTimer() const { return elsewhere().has_value(); }
  std::string help() const;
  std::string accessibilityLabel() const;
  // The list's rows, in the list's order; one current row stands in for an empty list.
  std::vector<WorkspaceRowModel> rows() const;
};

}  // namespace tallyvane
