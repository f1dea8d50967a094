#pragma once

// The day calendar's widget: a main column (a summary slot above the timeline's scroll area) and
// the inspector pane on the trailing side, painted from the calendar model's state.
//
// Seams for the pieces that other files add:
//  - Timer lane: `canvas().laneLayer()` is a child of the timeline canvas over the lane's band
//    (x 72, width 136, full height); put each entry's block and edge handles there as child
//    widgets. `canvas().laidOut(geometry)` fires after every layout (day, data, zoom, width);
//    `TimelineGeometry::canvasY(date)` and `date(y - inset)` convert between instants and canvas
//    pixels, and `pointsPerSecond()` gives the drag scale. The canvas is the coordinate space of
//    edge drags.
//  - Inspectors: `setInspectorFactory` makes the pane's content for the selection (a QWidget the
//    pane then owns); it is asked again whenever the selected session or entry changes.
//  - Deletion alert: `setDeletionAlert` fills the window-modal alert opened while the state's
//    `confirmingDeletion` holds (buttons, message); the alert's title is the state's.
//  - Summary bar and toolbar: the summary bar sits above the timeline; `toolbar()` is the row the
//    host window puts into its tool bar (it holds the zoom group, `zoomControls()`).
//  - State: one value, `model.state()` (the shown day, hover, scale, month picker, and in
//    `lane` the selection, drafts and mutations), changed only by the model's intents. Every change
//    makes the model emit `stateChanged`, and this view repaints.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/calendar/CalendarState.h"
#include "app/calendar/SessionCard.h"

class QMessageBox;
class QScrollArea;

namespace tallyvane {

class ActivityInspector;
class AppearancePreference;
class CalendarModel;
class CalendarSummaryBar;
class CalendarToolbar;
class CalendarZoomControls;
class InspectorHost;
class TimelineCanvas;

class ActivityCalendarView final : public QWidget {
  Q_OBJECT

 public:
  using InspectorFactory = std::function<QWidget*(InspectorChoice choice)>;

  ActivityCalendarView(CalendarModel& model, const AppearancePreference& preference,
                       SessionCard::IconSource icons, QWidget* parent = nullptr);
  ~ActivityCalendarView() override;

  CalendarModel& model() const { return model_; }
  TimelineCanvas& canvas() const { return *canvas_; }
  QScrollArea& scrollArea() const { return *scrollArea_; }
  InspectorHost& inspectorHost() const { return *inspector_; }
  QWidget& summarySlot() const { return *summarySlot_; }
  CalendarSummaryBar& summaryBar() const { return *summaryBar_; }
  // Waits without a parent until the host puts it into its tool bar; the calendar deletes it.
  CalendarToolbar& toolbar() const;
  // The activity inspector while the pane shows one.
  ActivityInspector* activityInspector() const;
  CalendarZoomControls& zoomControls() const { return *zoomControls_; }
  // The card that says the day has no activity (shown over the timeline, never in the way).
  QWidget& emptyState() const { return *emptyState_; }

  void setInspectorFactory(InspectorFactory factory);
  void setDeletionAlert(std::function<void(QMessageBox& alert)> fill);

  // Changes the scale by `delta` points per hour, keeping the moment at `viewportY` (pixels below
  // the top of the visible timeline; the middle when none) where it is.
  void zoom(double delta, std::optional<double> viewportY = std::nullopt);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void stateChanged();
  void dataChanged();
  void scheduleInitialScroll();
  void updateInspector();
  QWidget* makeActivityInspector();
  void refreshActivityInspector();
  void updateAlert();
  void updateEmptyState();
  void placeEmptyState();
  void applyAppearance();

  CalendarModel& model_;
  const AppearancePreference& preference_;
  QWidget* summarySlot_;
  QScrollArea* scrollArea_;
  TimelineCanvas* canvas_;
  QWidget* emptyState_;
  InspectorHost* inspector_;
  CalendarZoomControls* zoomControls_;
  SessionCard::IconSource icons_;
  CalendarSummaryBar* summaryBar_;
  QPointer<CalendarToolbar> toolbar_;
  QPointer<ActivityInspector> activityInspector_;
  InspectorFactory inspectorFactory_;
  std::function<void(QMessageBox&)> fillAlert_;
  QPointer<QMessageBox> alert_;
  // What the inspector pane shows: the choice and the selection it was made for.
  InspectorChoice shownChoice_ = InspectorChoice::none;
  std::optional<Uuid> shownBlock_;
  std::optional<std::string> shownTimer_;
  // Each shown day gets one initial scroll; a newer day makes an older scheduled one void.
  int scrollGeneration_ = 0;
  bool scrolledOnce_ = false;
};

}  // namespace tallyvane
