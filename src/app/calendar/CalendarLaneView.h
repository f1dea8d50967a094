#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/calendar/CalendarLaneFormats.h"
#include "app/calendar/CalendarLaneState.h"
#include "app/calendar/CalendarModel.h"
#include "app/calendar/TileBackdrops.h"
#include "app/calendar/TimerBlock.h"
#include "app/style/ActivityAppearance.h"

class QWidget;

namespace tallyvane {

// The timer lane drawn on the timeline's canvas: one TimerBlock per visible entry as a child of
// the canvas, placed from the lane's part of the calendar's state at every change of it and at the
// start of every minute (so running entries grow). A block lives as long as its entry is loaded: a
// drag's mouse grab survives every redraw. Clicks, hovering and the grips' drags go to the model
// as intents.
class CalendarLaneView : public QObject {
  Q_OBJECT

 public:
  CalendarLaneView(QWidget& canvas, CalendarModel& model, CalendarLaneFormats formats,
                   QObject* parent = nullptr);
  ~CalendarLaneView() override;

  // The shown day, the scale, and the canvas point where the lane's column meets the day's start.
  void setDay(const DateInterval& day);
  void setPointsPerHour(double pointsPerHour);
  void setOrigin(QPoint origin);
  void setAppearance(const ActivityAppearance& appearance);

  void refresh();
  // The block of a loaded entry, shown or not; none for an unknown id.
  TimerBlock* block(const std::string& id) const;

 private:
  TimerBlock& blockFor(const std::string& id);
  const TimerEntry* stored(const std::string& id) const;

  QWidget* canvas_;
  CalendarModel* model_;
  CalendarLaneFormats formats_;
  DateInterval day_;
  double pointsPerHour_ = 320;
  QPoint origin_{static_cast<int>(TimerBlockLayout::laneX), 0};
  ActivityAppearance appearance_{ActivityAppearance::ColorScheme::light};
  TileBackdrops backdrops_;
  std::map<std::string, QPointer<TimerBlock>> blocks_;
  // The shown blocks' ids from bottom to top, as last stacked.
  std::vector<std::string> stacked_;
  // The lane as last placed: a change elsewhere in the calendar's state (the activity selection,
  // a draft, the deletion alert) places nothing again.
  std::optional<CalendarLaneState> placed_;
};

}  // namespace tallyvane
