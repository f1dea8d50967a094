#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "timers/TimerEntry.h"
#include "timers/TimerEntryEditBounds.h"
#include "timers/TimerEntryInterval.h"

namespace tallyvane {

// Everything the time-entry inspector decides, from its inputs alone: which view it shows, the
// message, which controls act, and the pickers' ranges. The draft stays in the core's time type,
// which holds more than the pickers show: a picker write replaces only its own edge.
struct TimeEntryInspectorModel {
  enum class Mode { edit, readOnly };

  // An inclusive range of a picker.
  struct Range {
    Date minimum;
    Date maximum;
    bool operator==(const Range&) const = default;
  };

  TimerEntry entry;
  TimerEntryEditBounds bounds;
  std::optional<TimerEntryInterval> draft;
  bool busy = false;
  std::optional<std::string> error;

  // The edit form for a completed entry with a draft, the start time and a notice otherwise.
  Mode mode() const;
  // The draft differs from the entry's own times (both absent: no).
  bool changed() const;
  // The host's error, else (after a change) why the draft may not be saved.
  std::optional<std::string> message() const;

  bool saveEnabled() const;
  bool cancelEnabled() const { return !busy && changed(); }
  // The pickers, Delete entry and the close button.
  bool controlsEnabled() const { return !busy; }

  // The Start picker reaches up to one second before the draft's end, the End picker down to one
  // second after its start; neither leaves the bounds (a range may shrink to one instant).
  std::optional<Range> startRange() const;
  std::optional<Range> endRange() const;
  // Seconds from the draft's start to its end.
  std::optional<double> length() const;

  // The draft after a picker moved; none without a draft.
  static std::optional<TimerEntryInterval> withStart(const std::optional<TimerEntryInterval>& draft,
                                                     Date start);
  static std::optional<TimerEntryInterval> withEnd(const std::optional<TimerEntryInterval>& draft, Date end);

  // A picker's value (whole milliseconds) as a draft edge: the entry's own edge when the picker
  // shows exactly that, so an edit undone leaves the draft unchanged.
  static Date picked(std::int64_t milliseconds, Date own);
  static std::int64_t milliseconds(Date date);

  static constexpr const char* hint = "Drag the top or bottom edge in the timer lane to adjust the time.";
  static constexpr const char* runningNotice = "Stop this timer before editing or deleting it.";
};

}  // namespace tallyvane
