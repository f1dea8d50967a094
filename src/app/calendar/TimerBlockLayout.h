#pragma once

#include <algorithm>
#include <optional>

#include "foundation/Date.h"
#include "timers/TimerEntry.h"

namespace tallyvane {

// Where one time entry's block sits in the timer lane, in pixels from the day's start, and what
// it has room to show. The block covers the entry's part inside the day (a running entry ends at
// now); its texts describe the whole entry.
struct TimerBlockLayout {
  static constexpr double laneX = 72;  // the hour labels' gutter
  static constexpr double laneWidth = 136;
  static constexpr double minimumHeight = 6;
  static constexpr double projectHeight = 18;   // from here the project name shows
  static constexpr double durationHeight = 36;  // from here also the duration row
  static constexpr double handleHeightLimit = 10;

  double y = 0;
  double height = 0;
  bool startHandle = false;
  bool endHandle = false;

  bool operator==(const TimerBlockLayout&) const = default;

  // `shown` is the entry as drawn (a drag's preview, else the stored entry); the handles follow
  // `stored`: only an editable entry has them, the start one when it starts inside the day, the
  // end one when it ends inside it. None when nothing of the entry lies inside the day.
  static std::optional<TimerBlockLayout> place(const TimerEntry& shown, const TimerEntry& stored,
                                               const DateInterval& day, Date now, double pointsPerHour);

  bool showsProject() const { return height >= projectHeight; }
  bool showsDuration() const { return height >= durationHeight; }
  // With the duration row the content is padded and sits at the top, else it is centred.
  double verticalPadding() const { return showsDuration() ? 5 : 0; }
  double handleHeight() const { return std::min(height * 0.5, handleHeightLimit); }
};

}  // namespace tallyvane
