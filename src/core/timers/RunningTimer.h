#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Date.h"
#include "foundation/StrictJson.h"
#include "service/TallyvaneWorkspaceChoice.h"
#include "timers/TimerWorkspace.h"

namespace tallyvane {

// The timer that runs now, as the service reports it. Decoding tests no value; the timer
// endpoints validate a decoded timer.
struct RunningTimer {
  std::string id;
  std::string clientId;
  std::string clientName;
  std::string projectId;
  std::string projectName;
  std::optional<std::string> color;
  bool billable = false;
  std::optional<std::string> note;
  Date startedAt;
  std::int64_t elapsedSeconds = 0;
  std::optional<std::string> workspaceId;
  std::optional<std::string> workspaceName;

  bool operator==(const RunningTimer&) const = default;

  std::string title() const;

  // The same timer in `workspaceID` when it names no workspace of its own.
  RunningTimer placed(std::string_view workspaceID) const;

  // The workspace this timer runs in when that is not `currentWorkspaceID` (compared exactly),
  // named by the timer, else by the list, else "another workspace".
  std::optional<TimerWorkspace> workspace(const std::optional<std::string>& currentWorkspaceID,
                                          const std::vector<TallyvaneWorkspaceChoice>& among) const;

  // The start on the local clock: `receivedAt` less the seconds the service counted.
  Date localStart(Date receivedAt) const { return receivedAt - static_cast<double>(elapsedSeconds); }

  // Throws JsonFormatError for a missing required key or a mistyped value.
  static RunningTimer fromJson(const Json& json);
};

}  // namespace tallyvane
