#include "app/calendar/CalendarLaneState.h"

#include <algorithm>
#include <utility>

namespace tallyvane {

const TimerEntry* CalendarLaneState::selectedTimer() const {
  if (!selectedTimerID) {
    return nullptr;
  }
  const auto found = std::find_if(timers.begin(), timers.end(),
                                  [&](const TimerEntry& entry) { return entry.id == *selectedTimerID; });
  return found == timers.end() ? nullptr : &*found;
}

void CalendarLaneState::resetSelection() {
  selectedID.reset();
  selectedTimerID.reset();
  timerDraft.reset();
  timerPreview.reset();
  resize.reset();
  mutationError.reset();
  confirmingDeletion = false;
}

void CalendarLaneState::selectTimer(const TimerEntry& entry) {
  selectedID.reset();
  selectedTimerID = entry.id;
  timerDraft = entry.interval();
  mutationError.reset();
}

void CalendarLaneState::clickTimer(const TimerEntry& entry) {
  if (busy()) {
    return;
  }
  const bool wasSelected = selectedTimerID == entry.id;
  resetSelection();
  if (!wasSelected) {
    selectTimer(entry);
  }
}

void CalendarLaneState::hoverTimer(const std::string& id, bool hovered) {
  if (hovered) {
    hoveredTimerID = id;
  } else if (hoveredTimerID == id) {
    hoveredTimerID.reset();
  }
}

void CalendarLaneState::closeInspector() {
  if (mutationInProgress) {
    return;
  }
  if (resize) {
    timerDraft = resize->entry.interval();
    timerPreview.reset();
    resize.reset();
    cancelledResize = true;
    return;
  }
  resetSelection();
}

void CalendarLaneState::cancelEdit(const TimerEntry& entry) {
  timerDraft = entry.interval();
  mutationError.reset();
}

void CalendarLaneState::writeDraft(std::optional<TimerEntryInterval> draft) {
  timerDraft = draft;
  mutationError.reset();
}

void CalendarLaneState::applyTimers(std::vector<TimerEntry> list) {
  std::optional<TimerEntry> previous;
  if (const TimerEntry* shown = selectedTimer()) {
    previous = *shown;
  }
  timers = std::move(list);
  if (!selectedTimerID) {
    return;
  }
  const TimerEntry* current = selectedTimer();
  if (!current) {
    resetSelection();
    return;
  }
  const std::optional<TimerEntryInterval> before = previous ? previous->interval() : std::nullopt;
  if (timerDraft == before) {
    timerDraft = current->interval();
  }
}

void CalendarLaneState::dragMoved(const TimerEntry& entry, TimerEntryEditBounds::Edge edge,
                                  const DateInterval& day, Date now, double pointsPerHour,
                                  double translation) {
  if (mutationInProgress || cancelledResize || !entry.endedAt) {
    return;
  }
  if (!resize) {
    selectTimer(entry);
    resize = TimerResize{entry, TimerEntryEditBounds(entry, timers, day, now), edge, pointsPerHour / 3600};
  }
  const TimerEntryInterval moved = resize->moved(translation);
  timerDraft = moved;
  timerPreview = resize->entry.replacingInterval(moved);
}

std::optional<TimerEntry> CalendarLaneState::dragReleased() {
  std::optional<TimerEntry> toSave;
  if (resize) {
    const TimerResize ended = std::move(*resize);
    resize.reset();
    if (timerDraft == ended.entry.interval()) {
      timerPreview.reset();
    } else {
      toSave = ended.entry;
    }
  }
  cancelledResize = false;
  return toSave;
}

void CalendarLaneState::dragLost() {
  // Unlike Escape this also acts while a save runs: no release will come to end the drag.
  if (resize) {
    timerDraft = resize->entry.interval();
    timerPreview.reset();
    resize.reset();
  }
  cancelledResize = false;
}

double CalendarLaneState::trackedSeconds(const DateInterval& day, Date now) const {
  double total = 0;
  for (const TimerEntry& entry : timers) {
    const Date start = max(day.start, entry.startedAt);
    const Date end = min(day.end, entry.end(now));
    total += std::max(0.0, end - start);
  }
  return total;
}

std::optional<std::string> CalendarLaneState::timerSummary(
    const DateInterval& day, Date now, const std::function<std::string(double)>& duration) const {
  switch (timerLane) {
    case TimerLaneState::loading:
      return std::nullopt;
    case TimerLaneState::unavailable:
      return "Unavailable";
    case TimerLaneState::loaded:
      break;
  }
  const double total = trackedSeconds(day, now);
  return total > 0 ? duration(total) : "None";
}

}  // namespace tallyvane
