#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "timers/TimerEntry.h"
#include "timers/TimerEntryInterval.h"

namespace tallyvane {

// How far the edges of a completed time entry may move: not before the previous entry or the
// shown day, not past the next entry, the shown day or the current second. The two bounds may
// leave no room at all.
struct TimerEntryEditBounds {
  enum class Edge { start, end };

  // The shortest interval that may be saved, in seconds.
  static constexpr double minimumDuration = 1;

  Date earliestStart;
  Date latestEnd;

  // `neighbors` may hold the entry itself; voided neighbours and the entry are skipped.
  TimerEntryEditBounds(const TimerEntry& entry, const std::vector<TimerEntry>& neighbors,
                       const DateInterval& day, Date now);

  bool operator==(const TimerEntryEditBounds&) const = default;

  // Why `interval` may not be saved, or nothing when it may.
  std::optional<std::string> validationMessage(const TimerEntryInterval& interval) const;

  // `interval` with `edge` moved by `seconds` onto a whole minute and held within the bounds,
  // keeping at least one second between start and end. A zero or non-finite delta, or bounds
  // that leave the edge no room, give `interval` unchanged.
  TimerEntryInterval resizing(const TimerEntryInterval& interval, Edge edge, double seconds) const;
};

}  // namespace tallyvane
