#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <source_location>
#include <string>

#include "activity/ActivityDay.h"
#include "activity/ActivitySession.h"
#include "app/calendar/CalendarState.h"
#include "app/calendar/CalendarText.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"
#include "timers/TimerEntry.h"
#include "timers/TimerEntryEditBounds.h"
#include "timers/TimerEntryInterval.h"

namespace tallyvane {

// What the day calendar's widgets read and ask: the calendar's one state and the texts they paint
// from, and the intents they send. CalendarController implements it over the source and the
// runtime; the widgets never see those. An intent that is a plain transition of the state is
// written here once, over `change`, the one way the state changes; the others (the day, the scale,
// the lane's loads, saves and deletions) are the implementation's. Every change of the state emits
// `stateChanged`, after which the widgets paint again. Main thread only.
class CalendarModel : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~CalendarModel() override;

  // Published state.
  virtual const CalendarState& state() const = 0;
  virtual const CalendarText& text() const = 0;
  // The wall clock's current instant.
  virtual Date now() const = 0;
  // The shown day's read model, built again only for a new day or new data it holds.
  virtual const ActivityDay& day() = 0;
  // "Active" while recording, else the Auto Track controller's status line.
  virtual std::string status() const = 0;

  // The selection, the lane's entries, drafts and mutations.
  const CalendarLaneState& lane() const { return state().lane; }
  const Calendar& calendar() const { return text().calendar(); }
  // The calendar day that holds the shown instant.
  DateInterval dayInterval() const { return calendarDayInterval(calendar(), state().day); }
  // The shown day is today.
  bool showsToday() const { return calendar().isSameDay(state().day, now()); }

  // Intents: the shown day and the scale.
  virtual void showDay(Date instant) = 0;
  // Whole calendar days back or forth, at the same time of day.
  virtual void moveDay(int offset) = 0;
  // The current instant (not its midnight); nothing while today is shown.
  virtual void showToday() = 0;
  void setShowingDates(bool showing) {
    change([showing](CalendarState& state) { state.showingDates = showing; });
  }
  // Changes the scale; false when the bounds swallow the change.
  virtual bool setPointsPerHour(double pointsPerHour) = 0;
  // The calendar's widget came on screen or left it (its window closed or was minimised, or another
  // view took its place): the lane loads, and the day follows the source's data, only while it is
  // shown.
  virtual void setShown(bool shown) = 0;

  // Intents: the activity cards and the selection.
  void clickCard(const Uuid& id) {
    change([&id](CalendarState& state) { state.clickCard(id); });
  }
  void enterCard(const Uuid& id) {
    change([&id](CalendarState& state) { state.enterCard(id); });
  }
  void leaveCard(const Uuid& id) {
    change([&id](CalendarState& state) { state.leaveCard(id); });
  }
  // Escape and the inspectors' close buttons.
  void closeInspector() {
    change([](CalendarState& state) { state.lane.closeInspector(); });
  }
  // The deletion alert opens (the inspectors' Delete) or closes.
  void setConfirmingDeletion(bool confirming) {
    change([confirming](CalendarState& state) { state.lane.confirmingDeletion = confirming; });
  }
  // Deletes the selected activity or entry; `day` is the day shown when the user confirmed.
  virtual void deleteSelection(std::optional<ActivitySession> activity, std::optional<TimerEntry> timer,
                               const DateInterval& day) = 0;

  // Intents: the timer lane and the time-entry inspector.
  void clickTimer(const TimerEntry& entry) {
    change([&entry](CalendarState& state) { state.lane.clickTimer(entry); });
  }
  void hoverTimer(const std::string& id, bool hovered) {
    change([&id, hovered](CalendarState& state) { state.lane.hoverTimer(id, hovered); });
  }
  // A drag of one edge of an entry's block, `translation` pixels down from the press.
  virtual void dragMoved(const TimerEntry& entry, TimerEntryEditBounds::Edge edge, const DateInterval& day,
                         double pointsPerHour, double translation) = 0;
  // The release saves a moved draft.
  virtual void dragReleased(const DateInterval& day) = 0;
  virtual void dragLost() = 0;
  // The handles' accessible increase and decrease: the edge moves by `seconds` and is saved.
  virtual void adjust(const TimerEntry& entry, TimerEntryEditBounds::Edge edge, const DateInterval& day,
                      double seconds) = 0;
  // The inspector's pickers write the draft, its Save saves it, its Cancel puts the entry's own
  // times back.
  void writeDraft(std::optional<TimerEntryInterval> draft) {
    change([&draft](CalendarState& state) { state.lane.writeDraft(draft); });
  }
  virtual void saveTimer(const TimerEntry& entry, const DateInterval& day) = 0;
  void cancelEdit(const TimerEntry& entry) {
    change([&entry](CalendarState& state) { state.lane.cancelEdit(entry); });
  }

  // Runs `action` on a later turn of the calendar's main-thread loop, once what is queued now
  // (a new day's layout) has run.
  virtual void later(std::function<void()> action) = 0;

 Q_SIGNALS:
  // Any change of the state.
  void stateChanged();
  // The shown calendar day changed (the timeline scrolls to its starting position).
  void dayChanged();
  // The source's data changed (the day's model may be built again): at most once per turn of the
  // loop, never while the calendar is hidden, and once when it is shown after a change.
  void dataChanged();
  // The scale changed, from `from` to `to` points per hour.
  void scaleChanged(double from, double to);
  // A new minute of the wall clock began.
  void minuteChanged();
  // The recording status changed.
  void statusChanged();

 protected:
  // Applies a synchronous transition of the state, then emits `stateChanged`; `where` names the
  // intent, for the main-thread check.
  virtual void change(const std::function<void(CalendarState&)>& transition,
                      std::source_location where = std::source_location::current()) = 0;
};

}  // namespace tallyvane
