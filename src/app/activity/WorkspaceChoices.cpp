#include "app/activity/WorkspaceChoices.h"

namespace tallyvane {

std::int64_t WorkspaceChoices::elapsed(const std::optional<Date>& start, Date clock) {
  if (!start)
    return 0;
  const double seconds = clock - *start;
  if (!(seconds >= 1))
    return 0;
  return static_cast<std::int64_t>(seconds);
}

WorkspaceChoices WorkspaceChoices::build(const Sources& sources) {
  WorkspaceChoices choices;
  choices.currentID = sources.workspaceID;
  choices.currentName = sources.workspaceName;
  choices.workspaces = sources.workspaces;
  choices.timer = sources.timer;
  choices.elapsedSeconds = elapsed(sources.timerStart, sources.clock);
  choices.switching = sources.switchingWorkspace || sources.connecting;
  if (sources.otherWorkspace)
    choices.notice = noTrackingNotice;
  return choices;
}

}  // namespace tallyvane
