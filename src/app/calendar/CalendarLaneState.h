#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/calendar/TimerLaneState.h"
#include "app/calendar/TimerResize.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"
#include "timers/TimerEntry.h"
#include "timers/TimerEntryInterval.h"

namespace tallyvane {

// The calendar's selection and everything the timer lane and its edits keep: the loaded entries,
// the selected entry's draft, the drag, the running save or deletion and its error. Plain values
// and the synchronous transitions; CalendarLane runs the asynchronous ones on the runtime.
struct CalendarLaneState {
  std::vector<TimerEntry> timers;
  // The workspace `timers` were loaded for: an edit of one of them names it, even when the
  // calendar moved to another workspace while the edit was under way.
  std::optional<std::string> timersWorkspace;
  TimerLaneState timerLane = TimerLaneState::loading;
  // Raised when a save or deletion starts and again when it ends: a load that overlapped one is
  // never applied.
  int timerRevision = 0;
  bool mutationInProgress = false;
  std::optional<std::string> mutationError;

  std::optional<Uuid> selectedID;  // the selected activity block's session
  std::optional<std::string> selectedTimerID;
  std::optional<std::string> hoveredTimerID;
  std::optional<TimerEntryInterval> timerDraft;
  std::optional<TimerEntry> timerPreview;  // the entry as a drag or a save draws it
  std::optional<TimerResize> resize;
  bool cancelledResize = false;  // Escape or a lost grab ended the drag before its release
  bool confirmingDeletion = false;

  bool operator==(const CalendarLaneState&) const = default;

  // A save, a deletion or a drag runs: loads wait, clicks on entries are ignored.
  bool busy() const { return mutationInProgress || resize.has_value(); }

  // The loaded entry whose id is selected.
  const TimerEntry* selectedTimer() const;

  // Clears both selections, the draft, the preview, the drag and the error, and ends a pending
  // deletion confirmation. Hover stays.
  void resetSelection();
  // Selects an entry (and no activity block) with its own times as the draft.
  void selectTimer(const TimerEntry& entry);
  // A click on an entry's block: ignored while busy; a second click deselects.
  void clickTimer(const TimerEntry& entry);
  // The pointer entered or left an entry's block. Leaving clears only the block's own hover, since
  // the next block may have been entered first.
  void hoverTimer(const std::string& id, bool hovered);
  // Escape and the inspectors' close buttons: nothing while a save or deletion runs; a drag is
  // cancelled (its entry's own times back in the draft) and the selection stays; else the
  // selection is reset.
  void closeInspector();
  // The inspector's Cancel: the selected entry's own times back in the draft.
  void cancelEdit(const TimerEntry& entry);
  // The inspector's pickers write the draft; a written draft clears the last error.
  void writeDraft(std::optional<TimerEntryInterval> draft);

  // A freshly loaded list: the selection goes when its entry went; an unedited draft follows the
  // entry's new times, an edited one stays.
  void applyTimers(std::vector<TimerEntry> list);

  // The edge drag: the first move selects the entry and fixes its bounds and scale; every move
  // sets the draft and the preview. Ignored while a save or deletion runs, after a cancel, and
  // for an entry without an end.
  void dragMoved(const TimerEntry& entry, TimerEntryEditBounds::Edge edge, const DateInterval& day, Date now,
                 double pointsPerHour, double translation);
  // The drag's release: the entry to save when the draft moved, none otherwise (the preview
  // goes). Ends a cancelled drag.
  std::optional<TimerEntry> dragReleased();
  // The drag's grab was taken away without a release: it ends as Escape and release would end it.
  void dragLost();

  // The lane header's detail: none while loading, "Unavailable", the day's tracked time, or "None".
  // Running entries count until `now`; previews do not count.
  std::optional<std::string> timerSummary(const DateInterval& day, Date now,
                                          const std::function<std::string(double)>& duration) const;
  // Seconds of the loaded entries inside the day.
  double trackedSeconds(const DateInterval& day, Date now) const;
};

}  // namespace tallyvane
