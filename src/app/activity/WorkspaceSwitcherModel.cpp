#include "app/activity/WorkspaceSwitcherModel.h"

#include "timers/TimerText.h"

namespace tallyvane {

std::optional<TimerWorkspace> WorkspaceSwitcherModel::elsewhere() const {
  if (!choices.timer)
    return std::nullopt;
  return choices.timer->workspace(choices.currentID, choices.workspaces);
}

std::string WorkspaceSwitcherModel::labelName() const {
  if (choices.switching)
    return switchingText;
  return TimerText::menuItem(choices.currentName, 28);
}

std::string WorkspaceSwitcherModel::help() const {
  if (const auto other = elsewhere())
    return "Your timer is running in " + other->name;
  return "Switch workspace";
}

std::string WorkspaceSwitcherModel::accessibilityLabel() const {
  std::string label = "Workspace, " + choices.currentName;
  if (const auto other = elsewhere())
    label += ". Your timer is running in " + other->name;
  return label;
}

std::vector<WorkspaceRowModel> WorkspaceSwitcherModel::rows() const {
  std::vector<TallyvaneWorkspaceChoice> listed = choices.workspaces;
  if (listed.empty() && choices.currentID)
    listed.push_back({*choices.currentID, choices.currentName, ""});
  std::vector<WorkspaceRowModel> rows;
  rows.reserve(listed.size());
  for (const TallyvaneWorkspaceChoice& workspace : listed) {
    WorkspaceRowModel row;
    row.workspace = workspace;
    row.isCurrent = choices.currentID && *choices.currentID == workspace.id;
    if (choices.timer && choices.timer->workspaceId && *choices.timer->workspaceId == workspace.id)
      row.timer = choices.timer;
    row.elapsedSeconds = choices.elapsedSeconds;
    row.disabled = choices.switching;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tallyvane
