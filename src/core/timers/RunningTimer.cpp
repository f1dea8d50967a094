#include "timers/RunningTimer.h"

#include "foundation/Text.h"
#include "timers/TimerDate.h"
#include "timers/TimerText.h"

namespace tallyvane {

std::string RunningTimer::title() const {
  return TimerText::title(note, projectName);
}

RunningTimer RunningTimer::placed(std::string_view workspaceID) const {
  RunningTimer copy = *this;
  if (!copy.workspaceId) {
    copy.workspaceId = std::string(workspaceID);
  }
  return copy;
}

std::optional<TimerWorkspace> RunningTimer::workspace(
    const std::optional<std::string>& currentWorkspaceID,
    const std::vector<TallyvaneWorkspaceChoice>& among) const {
  if (!workspaceId || (currentWorkspaceID && *currentWorkspaceID == *workspaceId)) {
    return std::nullopt;
  }
  std::vector<std::string> candidates;
  if (workspaceName) {
    candidates.push_back(*workspaceName);
  }
  for (const TallyvaneWorkspaceChoice& choice : among) {
    if (choice.id == *workspaceId) {
      candidates.push_back(choice.name);
      break;
    }
  }
  for (const std::string& candidate : candidates) {
    std::string trimmed = Text::trimmingWhitespaceAndNewlines(candidate);
    if (!trimmed.empty()) {
      return TimerWorkspace{*workspaceId, std::move(trimmed)};
    }
  }
  return TimerWorkspace{*workspaceId, "another workspace"};
}

RunningTimer RunningTimer::fromJson(const Json& json) {
  using namespace StrictJson;
  requireObject(json);
  RunningTimer timer;
  timer.id = requiredString(json, "id");
  timer.clientId = requiredString(json, "clientId");
  timer.clientName = requiredString(json, "clientName");
  timer.projectId = requiredString(json, "projectId");
  timer.projectName = requiredString(json, "projectName");
  timer.color = optionalString(json, "color");
  timer.billable = requiredBool(json, "billable");
  timer.note = optionalString(json, "note");
  timer.startedAt = TimerDate::decode(required(json, "startedAt"));
  timer.elapsedSeconds = requiredInt64(json, "elapsedSeconds");
  timer.workspaceId = optionalString(json, "workspaceId");
  timer.workspaceName = optionalString(json, "workspaceName");
  return timer;
}

}  // namespace tallyvane
