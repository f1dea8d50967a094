#pragma once

#include <optional>
#include <string>

#include "activity/ActivityDay.h"
#include "app/calendar/CalendarLaneState.h"
#include "app/calendar/TimerLaneState.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// Everything the day calendar shows, as one value: the shown day, the card under the pointer, the
// month picker, the scale and the lane's workspace, and the lane's part (`lane`: the selection,
// the loaded entries, the drafts and the mutations), with every transition a small function. The
// widgets paint from it and send intents; every change goes through CalendarChanger. Nothing here
// waits, draws or talks to the controller.

// Which inspector the trailing pane shows.
enum class InspectorChoice { none, activity, timeEntry };

struct CalendarState {
  // Geometry, in logical pixels.
  static constexpr double minimumCardHeight = 32;
  static constexpr double cardSpacing = 3;
  static constexpr double defaultPointsPerHour = 320;
  static constexpr double minimumPointsPerHour = 160;
  static constexpr double maximumPointsPerHour = 960;
  static constexpr double gutter = 72;
  static constexpr double timerLaneWidth = 136;
  static constexpr double laneGap = 10;
  static constexpr double inspectorWidth = 340;

  // Any instant of the shown day (not its midnight).
  Date day;
  std::optional<Uuid> hoveredID;
  bool showingDates = false;
  double pointsPerHour = defaultPointsPerHour;
  // The workspace whose time entries the lane shows.
  std::optional<std::string> workspace;
  // The selection and everything the timer lane and its edits keep.
  CalendarLaneState lane;

  explicit CalendarState(Date now, std::optional<std::string> workspace = std::nullopt);

  // The pointer entered or left a card. Leaving clears only the card's own hover, since the next
  // card may have been entered first.
  void enterCard(const Uuid& id);
  void leaveCard(const Uuid& id);

  // Shows the day holding `instant`. True when the shown calendar day changed (the selection is
  // then reset by the caller).
  bool showDay(Date instant, const Calendar& calendar);
  // The lane's workspace. True when it changed.
  bool setWorkspace(std::optional<std::string> id);

  TimerLaneKey laneKey(const DateInterval& dayInterval) const {
    return TimerLaneKey::of(dayInterval, workspace);
  }

  // Zoom: the scale as a percentage of the default, halves away from zero.
  int zoomPercent() const;
  bool canZoomOut() const { return minimumPointsPerHour < pointsPerHour; }
  bool canZoomIn() const { return pointsPerHour < maximumPointsPerHour; }
  // The scale after a change by `delta` points per hour, held within the bounds; nothing when the
  // bounds swallow the change (or `delta` is not a number).
  std::optional<double> zoomed(double delta) const;

  // The selection as the cards and the inspector pane see it. At most one of a session and a time
  // entry is selected: selecting one drops the other, here and in CalendarLaneState::selectTimer.
  void selectSession(const Uuid& id);
  // A click on a session card: ignored during a save, a deletion or a drag; otherwise the
  // selection is reset and the card selected, unless it was the selected one.
  void clickCard(const Uuid& id);
  // The activity inspector for a selected session of `day`, else the time-entry inspector for a
  // selected loaded entry, else none.
  InspectorChoice inspectorChoice(const ActivityDay& day) const;
  // "time entry" while a loaded entry is selected, else "activity".
  std::string alertNoun() const;
  // "Delete activity?" or "Delete time entry?".
  std::string alertTitle() const;

  bool operator==(const CalendarState&) const = default;
};

// `day` moved by `offset` calendar days at the same wall-clock time, across a change of the
// clocks too (where that time does not exist on the new day, the first instant after the gap);
// `day` itself when the zone cannot say.
Date moveDay(const Calendar& calendar, Date day, int offset);

// The calendar day holding `instant`; a day the zone cannot give is the 86,400 seconds from
// `instant` on.
DateInterval calendarDayInterval(const Calendar& calendar, Date instant);

}  // namespace tallyvane
