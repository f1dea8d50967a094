#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "app/calendar/CalendarLaneFormats.h"

class QMessageBox;

namespace tallyvane {

class ActivityCalendarView;
class AppearancePreference;
class CalendarLaneView;
class CalendarText;
class TimeEntryInspector;

// Puts the timer lane into the day calendar: its blocks on the timeline canvas's lane layer, the
// time-entry inspector in the inspector pane, and the deletion alert's message and buttons. Lives
// as long as the calendar view.
class CalendarLaneBinding : public QObject {
  Q_OBJECT

 public:
  CalendarLaneBinding(ActivityCalendarView& view, const AppearancePreference& preference);
  ~CalendarLaneBinding() override;

  CalendarLaneView& laneView() const { return *lane_; }
  // The inspector while the pane shows one.
  TimeEntryInspector* inspector() const { return inspector_.data(); }

  // The lane's texts from the calendar's locale texts.
  static CalendarLaneFormats formats(const CalendarText& text);

 private:
  void applyAppearance();
  void refreshInspector();
  void fillAlert(QMessageBox& alert);

  ActivityCalendarView& view_;
  const AppearancePreference& preference_;
  CalendarLaneFormats formats_;
  std::unique_ptr<CalendarLaneView> lane_;
  QPointer<TimeEntryInspector> inspector_;
};

}  // namespace tallyvane
