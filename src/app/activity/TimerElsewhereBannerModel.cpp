#include "app/activity/TimerElsewhereBannerModel.h"

#include "app/activity/WorkspaceChoices.h"
#include "foundation/LinuxWords.h"
#include "timers/TimerText.h"

namespace tallyvane {

std::optional<TimerElsewhereBannerModel> TimerElsewhereBannerModel::build(const Sources& sources) {
  if (!sources.timer || !sources.timerElsewhere)
    return std::nullopt;
  TimerElsewhereBannerModel model;
  model.workspace = *sources.timerElsewhere;
  model.timer = *sources.timer;
  model.elapsedSeconds = WorkspaceChoices::elapsed(sources.timerStart, sources.clock);
  model.busy = sources.timersBusy || sources.switchingWorkspace || sources.connecting;
  return model;
}

std::string TimerElsewhereBannerModel::headline() const {
  return "Your timer is running in " + workspace.name;
}

std::string TimerElsewhereBannerModel::title() const {
  return TimerText::menuItem(timer.title(), 60);
}

std::string TimerElsewhereBannerModel::durationSuffix() const {
  return " \u00b7 " + TimerText::duration(elapsedSeconds);
}

std::string TimerElsewhereBannerModel::switchLabel() const {
  return "Switch to " + TimerText::menuItem(workspace.name, 28);
}

std::string TimerElsewhereBannerModel::switchHelp() const {
  std::string help(LinuxWords::sentence("Timers and Auto Track on this Mac move to %1"));
  const std::size_t at = help.find("%1");
  if (at != std::string::npos)
    help.replace(at, 2, workspace.name);
  return help;
}

}  // namespace tallyvane
