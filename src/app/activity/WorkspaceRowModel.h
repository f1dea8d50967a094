#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/TallyvaneWorkspaceChoice.h"
#include "timers/RunningTimer.h"

namespace tallyvane {

// One workspace in the switcher's list: what it shows and says. Pure.
struct WorkspaceRowModel {
  enum class Mark { none, checkmark, arrow };
  enum class Background { clear, softSurface, accentSoft };

  TallyvaneWorkspaceChoice workspace;
  bool isCurrent = false;
  // The running timer, present only when it runs in this row's workspace.
  std::optional<RunningTimer> timer;
  std::int64_t elapsedSeconds = 0;
  bool disabled = false;

  bool operator==(const WorkspaceRowModel&) const = default;

  // The timer runs here while another workspace is in use.
  bool timerElsewhere() const { return timer.has_value() && !isCurrent; }
  // The upper-cased first character of the name without surrounding spaces and tabs; may be empty.
  std::string monogram() const;
  Mark mark() const;
  Background background(bool hovering) const;
  // The opacity of the background's fill.
  double backgroundOpacity(bool hovering) const;
  // Empty for the current row.
  std::string help() const;
  std::string accessibilityLabel() const;
  // "Timer running · <title>" (title cut at 60) and " · <duration>"; empty without a timer.
  std::string timerLineTitle() const;
  std::string timerLineDuration() const;
};

}  // namespace tallyvane
