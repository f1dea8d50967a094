#pragma once

#include <QTimer>
#include <QWidget>

#include <map>

#include "app/calendar/SessionCard.h"
#include "app/calendar/TimelineGeometry.h"
#include "foundation/Uuid.h"

namespace tallyvane {

class AppearancePreference;
class CalendarModel;

// The day timeline's canvas, inside the calendar's vertical scroll area. It paints the hour grid,
// the hour labels, the lane divider and the glow of summarising cards, and hosts as child widgets
// the session cards, the timer lane's layer and the current-time marker (each child has its own
// hover, click, tooltip and accessibility). Its coordinates are the timeline's: the day starts
// `TimelineGeometry::inset` below its top.
//
// A busy day holds about a hundred sessions, of which a screenful shows: only the sessions in the
// part of the canvas its parent (the scroll area's viewport) shows, and half a screen above and
// below, have a card, and scrolling makes and drops cards. One clock repaints the summarising
// cards in view, and stops when none is in view.
class TimelineCanvas final : public QWidget {
  Q_OBJECT

 public:
  TimelineCanvas(CalendarModel& controller, const AppearancePreference& preference,
                 SessionCard::IconSource icons, QWidget* parent = nullptr);

  // Where everything stands for the current day, scale and width.
  const TimelineGeometry& geometry() const { return geometry_; }
  const DayLayout& layout() const { return layout_; }
  // The layer over the timer lane's band (x 72, width 136, the canvas's full height) whose
  // children are the time entries; it draws nothing itself.
  QWidget& laneLayer() { return *laneLayer_; }
  // The card of a session, if it is in or near the view.
  SessionCard* card(const Uuid& id) const;
  // The part of the canvas its parent shows (all of it without a parent).
  QRect visibleBand() const;
  // The summarising cards' clock runs: one of them is in view and motion is allowed.
  bool isAnimating() const { return frames_.isActive(); }
  // The current-time marker (hidden when the shown day does not hold the current minute).
  QWidget& nowMarker() { return *nowMarker_; }

  // Lays the day out again (new day, data, scale or width) and places the children.
  void relayout();
  // Selection or hover changed: the cards repaint.
  void refreshCards();
  // A new minute: the marker moves.
  void placeNowMarker();
  // While something beside the timeline slides, its width passes through values it shows for one
  // frame: the summarising cards' outlines worked out for those widths are not kept, so the ones
  // the timeline comes back to stay.
  void setSliding(bool sliding);

  QSize sizeHint() const override;

 Q_SIGNALS:
  // After every layout: the lane places its entries from `geometry`.
  void laidOut(const TimelineGeometry& geometry);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CalendarModel& controller_;
  const AppearancePreference& preference_;
  // Makes the cards of the sessions in and near the view and drops the others.
  void placeCards();
  // Starts or stops the clock for what is in view now.
  void updateClock();
  void nextFrame();

  SessionCard::IconSource icons_;
  SessionCard::Shared shared_;
  QTimer frames_;
  TimelineGeometry geometry_;
  DayLayout layout_;
  std::map<Uuid, SessionCard*> cards_;
  QWidget* laneLayer_;
  QWidget* nowMarker_;
  bool painted_ = false;
};

}  // namespace tallyvane
