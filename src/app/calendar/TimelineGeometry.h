#pragma once

#include <optional>
#include <vector>

#include "activity/ActivityDay.h"
#include "app/calendar/CalendarState.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// Where things stand on the day timeline's canvas, in logical pixels. y = 0 is the start of the
// day; the canvas adds `inset` above (and below) the content.
struct TimelineGeometry {
  static constexpr double inset = 12;
  static constexpr double labelWidth = CalendarState::gutter - 18;  // hour labels, trailing-aligned
  static constexpr double lineX = CalendarState::gutter - 10;       // hour and half-hour lines
  static constexpr double laneX = CalendarState::gutter;
  static constexpr double laneWidth = CalendarState::timerLaneWidth;
  static constexpr double dividerX =
      CalendarState::gutter + CalendarState::timerLaneWidth + CalendarState::laneGap / 2;
  static constexpr double cardsX =
      CalendarState::gutter + CalendarState::timerLaneWidth + CalendarState::laneGap;
  static constexpr double nowX = CalendarState::gutter - 13;
  static constexpr double quarter = 900;

  DateInterval day;
  double pointsPerHour = CalendarState::defaultPointsPerHour;
  double width = 0;  // of the canvas

  double pointsPerSecond() const { return pointsPerHour / 3600; }
  // The content position of an instant (no inset).
  double y(Date instant) const { return (instant - day.start) * pointsPerSecond(); }
  // The instant at a content position.
  Date date(double contentY) const { return day.start + contentY / pointsPerSecond(); }
  // The canvas position of an instant.
  double canvasY(Date instant) const { return inset + y(instant); }
  double cardsWidth() const { return width - cardsX - 14 < 1 ? 1 : width - cardsX - 14; }
};

// The instants every 900 seconds from the day's start while inside it: 96 on a day of 24 hours,
// 92 or 100 when the clocks change; none for an empty interval.
std::vector<Date> quarters(const DateInterval& interval);

// The session cards of a day stacked in one column: every card at least 32 high, 3 shorter than
// its real length, 3 apart.
struct CardPlacement {
  Uuid id;
  double y = 0;
  double height = 0;
  bool operator==(const CardPlacement&) const = default;
};

struct DayLayout {
  std::vector<CardPlacement> cards;
  // The content's height: room for a whole day, more when pushed cards run past its end.
  double contentHeight = 0;
  // The canvas's height, the inset above and below included.
  double canvasHeight() const { return contentHeight + 2 * TimelineGeometry::inset; }
};

DayLayout layoutDay(const ActivityDay& day, double pointsPerHour);

// The quarter mark the timeline scrolls to when a day is shown: five minutes before the later of
// fifty minutes ago and the first session (today), else before the first session or 08:00,
// snapped down to a quarter. Nothing when that lies before the day (the view stays where it is).
std::optional<Date> initialScrollMark(const ActivityDay& day, Date shown, Date now, const Calendar& calendar);

// A position or length in logical pixels as a whole number. Not-a-number gives 0 and anything
// beyond the int range its nearest end, so converting a double never goes undefined.
int pixel(double value);

}  // namespace tallyvane

namespace tallyvane {

// Zooming keeps the moment under the pointer (or the middle of the view) where it was: the scroll
// origin that puts content once at `origin` + `offset` again `offset` below the top, after the
// scale went from `from` to `to`. The scroll view limits the result to its content.
double zoomedScrollOrigin(double origin, double offset, double from, double to);

// The change of scale a wheel event asks for, in points per hour, or nothing when it is an
// ordinary scroll: Ctrl or Alt must be held and the scroll must be vertical. Pixel deltas (touch
// pads) count 3.5 per pixel, wheel steps 28 per line (120 eighths of a degree). Qt's X11 backend
// turns a vertical wheel into a horizontal one while Alt is held, so with Alt the axis that
// moved is the scroll.
std::optional<double> wheelZoomDelta(double angleX, double angleY, double pixelX, double pixelY, bool control,
                                     bool alt);

}  // namespace tallyvane
