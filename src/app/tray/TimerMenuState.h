#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "timers/RecentTimer.h"
#include "timers/RunningTimer.h"
#include "timers/TimerWorkspace.h"

namespace tallyvane {

// What the timer section and the launcher menu read of the timer controller, copied at one moment.
struct TimerMenuState {
  // The timer controller's states, in its declaration order.
  enum class Availability { disconnected, loading, ready, offline, reconnect, otherWorkspace };

  Availability availability = Availability::disconnected;
  std::optional<std::string> actionError;
  std::optional<RunningTimer> timer;
  // At the controller's minute clock, never negative.
  std::int64_t elapsedSeconds = 0;
  std::optional<TimerWorkspace> timerElsewhere;
  std::optional<std::int64_t> todaySeconds;
  std::vector<RecentTimer> startAgain;
  bool busy = false;

  bool operator==(const TimerMenuState&) const = default;
};

// What the timer rows do. An unset action makes its row do nothing.
struct TimerMenuActions {
  std::function<void()> stop;
  std::function<void(const RecentTimer&)> start;
  std::function<void(const std::string& workspaceID)> switchThere;
  std::function<void()> startNew;
  std::function<void()> chooseWorkspace;
  std::function<void()> signInAgain;
};

}  // namespace tallyvane
