#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "service/TallyvaneWorkspaceChoice.h"
#include "timers/RunningTimer.h"

namespace tallyvane {

// What the workspace switcher shows, rebuilt from the controllers on every change. Pure.
struct WorkspaceChoices {
  std::optional<std::string> currentID;
  std::string currentName;
  std::vector<TallyvaneWorkspaceChoice> workspaces;
  std::optional<RunningTimer> timer;
  // Whole seconds the running timer has run, never negative; 0 without an anchored start.
  std::int64_t elapsedSeconds = 0;
  // A switch or a connection is in progress.
  bool switching = false;
  // Present only when the current workspace does not track time.
  std::optional<std::string> notice;

  bool operator==(const WorkspaceChoices&) const = default;

  static inline const char* const noTrackingNotice =
      "This workspace doesn\u2019t track time. Choose another.";

  // What the controllers publish now.
  struct Sources {
    std::optional<std::string> workspaceID;
    std::string workspaceName;
    std::vector<TallyvaneWorkspaceChoice> workspaces;
    bool switchingWorkspace = false;
    bool connecting = false;
    std::optional<RunningTimer> timer;
    std::optional<Date> timerStart;
    Date clock;
    // The service refuses timers in the current workspace.
    bool otherWorkspace = false;
  };

  static WorkspaceChoices build(const Sources& sources);

  // Seconds from `start` to `clock`, truncated; 0 without a start or when below 1.
  static std::int64_t elapsed(const std::optional<Date>& start, Date clock);
};

}  // namespace tallyvane
