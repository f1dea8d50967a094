#pragma once

#include <optional>
#include <string>

#include "foundation/Date.h"

namespace tallyvane {

// How far the lane's loading got since its task started for the shown day and workspace.
enum class TimerLaneState {
  loading,      // no list applied yet
  loaded,       // at least one list applied
  unavailable,  // the first load came back without a list
};

// The identity of the lane's loading task and of the check that a save's or deletion's outcome
// still belongs to the shown day and workspace.
struct TimerLaneKey {
  Date day;  // the start of the shown day
  std::optional<std::string> workspace;

  // The one way a key is made: the day interval's start and the workspace.
  static TimerLaneKey of(const DateInterval& day, std::optional<std::string> workspace) {
    return {day.start, std::move(workspace)};
  }

  bool operator==(const TimerLaneKey&) const = default;
};

}  // namespace tallyvane
