#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "timers/RunningTimer.h"
#include "timers/TimerWorkspace.h"

namespace tallyvane {

// The banner shown while the running timer belongs to another workspace than the one in use: its
// texts, and whether its buttons are held back. Pure.
struct TimerElsewhereBannerModel {
  TimerWorkspace workspace;
  RunningTimer timer;
  std::int64_t elapsedSeconds = 0;
  bool busy = false;

  // What the controllers publish now.
  struct Sources {
    std::optional<RunningTimer> timer;
    std::optional<TimerWorkspace> timerElsewhere;
    std::optional<Date> timerStart;
    Date clock;
    bool timersBusy = false;
    bool switchingWorkspace = false;
    bool connecting = false;
  };

  // None when no timer runs or it runs in the current workspace (or in none).
  static std::optional<TimerElsewhereBannerModel> build(const Sources& sources);

  // "Your timer is running in <name>", the name in full.
  std::string headline() const;
  // The timer's title on one line, cut at 60 characters.
  std::string title() const;
  // " · <duration>", never cut.
  std::string durationSuffix() const;
  // "Switch to <name>", the name cut at 28 characters.
  std::string switchLabel() const;
  // The switch button's help, the name in full.
  std::string switchHelp() const;
};

}  // namespace tallyvane
