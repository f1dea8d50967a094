#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "timers/RunningTimer.h"
#include "timers/TimerEntry.h"

namespace tallyvane {

// A recently completed timer offered for starting again; built only from time entries.
struct RecentTimer {
  std::string id;
  std::string clientId;
  std::string projectId;
  std::string projectName;
  std::string clientName;
  bool billable = false;
  std::optional<std::string> note;  // as received, not trimmed

  bool operator==(const RecentTimer&) const = default;

  std::string title() const;
  // "note · project" (each cut to fit) when the note gives the title, else "project · client".
  std::string menuTitle() const;
  // Same project (ignoring case), same title and same billable flag.
  bool matches(const RunningTimer& timer) const;

  // The first (newest) completed entry of each project, title and billable flag, in the order
  // given, at most `limit` of them.
  static std::vector<RecentTimer> distinct(const std::vector<TimerEntry>& entries, std::size_t limit);
};

}  // namespace tallyvane
