#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/Date.h"
#include "timers/RunningTimer.h"
#include "timers/TimerWorkspace.h"
#include "timers/TodayMoney.h"

namespace tallyvane {

// What the strip shows at one moment; made afresh for every drawing.
struct MenuBarValues {
  std::optional<RunningTimer> timer;
  std::int64_t elapsedSeconds = 0;
  // The timer's workspace when that is not the user's current one.
  std::optional<TimerWorkspace> elsewhere;
  // None until today's summary has been read.
  std::optional<std::int64_t> todaySeconds;
  // One entry per currency, in the order shown.
  std::vector<TodayMoney> todayMoney;
  bool profit = false;
  bool showsSeconds = false;

  bool operator==(const MenuBarValues&) const = default;

  // Whole seconds from `start` to `at`, cut toward zero; 0 before the start and for a difference
  // that is not a number; the largest count for one beyond any clock.
  static std::int64_t elapsedBetween(Date start, Date at);
};

}  // namespace tallyvane
