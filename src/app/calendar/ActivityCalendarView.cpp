#include "app/calendar/ActivityCalendarView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "app/calendar/ActivityInspector.h"
#include "app/calendar/CalendarFont.h"
#include "app/calendar/CalendarModel.h"
#include "app/calendar/CalendarSummaryBar.h"
#include "app/calendar/CalendarToolbar.h"
#include "app/calendar/CalendarZoomControls.h"
#include "app/calendar/InspectorHost.h"
#include "app/calendar/TimelineCanvas.h"
#include "app/calendar/TimelineGeometry.h"
#include "app/style/AppearancePreference.h"
#include "app/style/PlainText.h"
#include "app/style/SundialMark.h"

namespace tallyvane {
namespace {

// The card over an empty day: the mark and one line, on a rounded surface. It never takes the
// pointer, so clicks reach the timeline beneath.
class EmptyDayCard final : public QWidget {
 public:
  EmptyDayCard(const AppearancePreference& preference, QWidget* parent)
      : QWidget(parent), preference_(preference), mark_(new SundialMark(34, this)), text_(new QLabel(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 22, 28, 22);
    column->setSpacing(10);
    column->addWidget(mark_, 0, Qt::AlignHCenter);
    column->addWidget(text_, 0, Qt::AlignHCenter);
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(calendarFont(font(), 13, QFont::Medium));
  }

  void setToday(bool today) {
    PlainText::setText(*text_, today ? "Your day fills in as you work." : "No activity on this day.");
    adjustSize();
  }

  void applyAppearance() {
    const ActivityAppearance appearance = preference_.appearance(palette());
    mark_->setForeground(appearance.muted);
    QPalette colours = text_->palette();
    colours.setColor(QPalette::WindowText, appearance.muted);
    text_->setPalette(colours);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, preference_.appearance(palette()).surface);
  }

 private:
  const AppearancePreference& preference_;
  SundialMark* mark_;
  QLabel* text_;
};

// The default pane content until an inspector is given for a choice: an empty surface.
QWidget* emptyInspector(const AppearancePreference& preference) {
  auto* pane = new QWidget;
  pane->setAutoFillBackground(true);
  QPalette colours = pane->palette();
  colours.setColor(QPalette::Window, preference.appearance(colours).surface);
  pane->setPalette(colours);
  return pane;
}

}  // namespace

ActivityCalendarView::ActivityCalendarView(CalendarModel& model, const AppearancePreference& preference,
                                           SessionCard::IconSource icons, QWidget* parent)
    : QWidget(parent),
      model_(model),
      preference_(preference),
      summarySlot_(new QWidget(this)),
      scrollArea_(new QScrollArea(this)),
      canvas_(new TimelineCanvas(model, preference, icons)),
      inspector_(new InspectorHost(preference, this)),
      zoomControls_(new CalendarZoomControls(model, *this)),
      icons_(std::move(icons)),
      summaryBar_(new CalendarSummaryBar(model, preference, summarySlot_)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* summary = new QVBoxLayout(summarySlot_);
  summary->setContentsMargins(0, 0, 0, 0);
  summary->addWidget(summaryBar_);
  column->addWidget(summarySlot_);
  column->addWidget(scrollArea_, 1);
  row->addLayout(column, 1);
  row->addWidget(inspector_);

  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setWidgetResizable(true);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scrollArea_->setWidget(canvas_);
  scrollArea_->viewport()->installEventFilter(this);

  emptyState_ = new EmptyDayCard(preference_, scrollArea_->viewport());
  // The toolbar takes the zoom group. It waits without a parent (not shown, yet not hidden
  // explicitly, which a tool bar would take as an invisible item) until its window takes it.
  toolbar_ = new CalendarToolbar(*this, preference_);

  // One Escape for the whole calendar: two enabled shortcuts on one key in one window would
  // cancel each other.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, &model_, &CalendarModel::closeInspector);

  connect(inspector_, &InspectorHost::slidingChanged, canvas_, &TimelineCanvas::setSliding);
  connect(&model_, &CalendarModel::stateChanged, this, &ActivityCalendarView::stateChanged);
  connect(&model_, &CalendarModel::dataChanged, this, &ActivityCalendarView::dataChanged);
  connect(&model_, &CalendarModel::dayChanged, this, [this] {
    dataChanged();
    scheduleInitialScroll();
  });
  connect(&model_, &CalendarModel::minuteChanged, this, [this] {
    canvas_->placeNowMarker();
    updateEmptyState();
  });
  connect(&preference_, &AppearancePreference::changed, this, &ActivityCalendarView::applyAppearance);
  applyAppearance();
  dataChanged();
}

ActivityCalendarView::~ActivityCalendarView() {
  // Wherever the host put the toolbar, it works on this calendar, so it goes too.
  delete toolbar_.data();
}

CalendarToolbar& ActivityCalendarView::toolbar() const {
  return *toolbar_;
}

ActivityInspector* ActivityCalendarView::activityInspector() const {
  return activityInspector_.data();
}

void ActivityCalendarView::setInspectorFactory(InspectorFactory factory) {
  inspectorFactory_ = std::move(factory);
  shownChoice_ = InspectorChoice::none;
  updateInspector();
}

void ActivityCalendarView::setDeletionAlert(std::function<void(QMessageBox&)> fill) {
  fillAlert_ = std::move(fill);
}

void ActivityCalendarView::applyAppearance() {
  const ActivityAppearance appearance = preference_.appearance(palette());
  QPalette colours = palette();
  colours.setColor(QPalette::Window, appearance.surface);
  scrollArea_->viewport()->setPalette(colours);
  scrollArea_->viewport()->setAutoFillBackground(true);
  static_cast<EmptyDayCard*>(emptyState_)->applyAppearance();
  summaryBar_->refresh();
  refreshActivityInspector();
  canvas_->update();
  canvas_->refreshCards();
  inspector_->update();
}

void ActivityCalendarView::dataChanged() {
  canvas_->relayout();
  updateEmptyState();
  stateChanged();
}

void ActivityCalendarView::stateChanged() {
  if (canvas_->geometry().pointsPerHour != model_.state().pointsPerHour ||
      canvas_->geometry().day != model_.dayInterval()) {
    canvas_->relayout();
    updateEmptyState();
  }
  canvas_->refreshCards();
  summaryBar_->refresh();
  updateInspector();
  refreshActivityInspector();
  updateAlert();
}

void ActivityCalendarView::updateEmptyState() {
  auto* card = static_cast<EmptyDayCard*>(emptyState_);
  card->setToday(model_.showsToday());
  card->setVisible(model_.day().blocks().empty());
  placeEmptyState();
}

void ActivityCalendarView::placeEmptyState() {
  const QWidget* viewport = scrollArea_->viewport();
  // Centred over the activity column, which begins after the gutter, the lane and the gap.
  const int leading = pixel(TimelineGeometry::cardsX);
  const QSize size = emptyState_->sizeHint();
  const int x = leading + std::max(0, (viewport->width() - leading - size.width()) / 2);
  const int y = std::max(0, (viewport->height() - size.height()) / 2);
  emptyState_->setGeometry(x, y, size.width(), size.height());
  emptyState_->raise();
}

void ActivityCalendarView::updateInspector() {
  const CalendarLaneState& lane = model_.lane();
  const InspectorChoice choice = model_.state().inspectorChoice(model_.day());
  if (choice == shownChoice_ && lane.selectedID == shownBlock_ && lane.selectedTimerID == shownTimer_) {
    return;
  }
  shownChoice_ = choice;
  shownBlock_ = lane.selectedID;
  shownTimer_ = lane.selectedTimerID;
  if (choice == InspectorChoice::none) {
    inspector_->setContent(nullptr);
    return;
  }
  // Another selection replaces the content at once: the pane stays open between the two. Another
  // activity keeps the activity inspector, whose content follows the selection.
  QWidget* content = nullptr;
  if (choice == InspectorChoice::activity) {
    content = activityInspector_ && inspector_->content() == activityInspector_ ? activityInspector_.data()
                                                                                : makeActivityInspector();
  } else if (inspectorFactory_) {
    content = inspectorFactory_(choice);
  }
  inspector_->setContent(content != nullptr ? content : emptyInspector(preference_));
}

QWidget* ActivityCalendarView::makeActivityInspector() {
  activityInspector_ = new ActivityInspector(
      model_.text(), icons_,
      {[this] { model_.setConfirmingDeletion(true); }, [this] { model_.closeInspector(); }});
  return activityInspector_.data();
}

void ActivityCalendarView::refreshActivityInspector() {
  const CalendarLaneState& lane = model_.lane();
  if (!activityInspector_ || !lane.selectedID) {
    return;
  }
  if (const ActivityDay::Block* block = model_.day().find(*lane.selectedID)) {
    activityInspector_->setModel({*block, lane.mutationInProgress, lane.mutationError},
                                 preference_.appearance(palette()));
  }
}

void ActivityCalendarView::updateAlert() {
  const CalendarLaneState& lane = model_.lane();
  if (!lane.confirmingDeletion) {
    if (alert_) {
      alert_->close();
      alert_->deleteLater();
    }
    return;
  }
  if (alert_) {
    return;
  }
  // Window-modal and opened without a nested event loop: the calendar keeps running behind it.
  alert_ = new QMessageBox(this);
  alert_->setWindowModality(Qt::WindowModal);
  alert_->setAttribute(Qt::WA_DeleteOnClose);
  PlainText::plainMessages(*alert_);
  alert_->setText(PlainText::qt(model_.state().alertTitle()));
  if (fillAlert_) {
    fillAlert_(*alert_);
  } else {
    alert_->addButton(QMessageBox::Cancel);
  }
  connect(alert_, &QMessageBox::finished, this, [this] {
    if (model_.lane().confirmingDeletion) {
      model_.setConfirmingDeletion(false);
    }
  });
  alert_->open();
}

void ActivityCalendarView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_.setShown(true);
  if (!scrolledOnce_) {
    scrolledOnce_ = true;
    scheduleInitialScroll();
  }
}

void ActivityCalendarView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A closed window is only hidden: its calendar stops asking the service for entries.
  model_.setShown(false);
}

void ActivityCalendarView::scheduleInitialScroll() {
  const int generation = ++scrollGeneration_;
  QPointer<ActivityCalendarView> self(this);
  // Once the new day is laid out: the task yields once before it scrolls.
  model_.later([self, generation] {
    if (!self || generation != self->scrollGeneration_) {
      return;
    }
    CalendarModel& model = self->model_;
    const std::optional<Date> mark =
        initialScrollMark(model.day(), model.state().day, model.now(), model.calendar());
    if (!mark) {
      return;
    }
    self->canvas_->resize(self->canvas_->width(),
                          std::max(self->canvas_->height(), self->canvas_->minimumHeight()));
    self->scrollArea_->verticalScrollBar()->setValue(pixel(self->canvas_->geometry().canvasY(*mark)));
  });
}

void ActivityCalendarView::zoom(double delta, std::optional<double> viewportY) {
  const double from = model_.state().pointsPerHour;
  QScrollBar* bar = scrollArea_->verticalScrollBar();
  const double origin = bar->value();
  const double visible = scrollArea_->viewport()->height();
  const double offset = std::clamp(viewportY.value_or(visible / 2), 0.0, visible);
  if (!model_.setPointsPerHour(from + delta)) {
    return;
  }
  // The new scale is laid out by now, so the content already has its new height. Scrolling at
  // once makes the zoom one repaint, without a frame at the old position in between.
  const double to = model_.state().pointsPerHour;
  canvas_->resize(canvas_->width(), std::max(canvas_->height(), canvas_->minimumHeight()));
  bar->setValue(pixel(zoomedScrollOrigin(origin, offset, from, to)));
}

bool ActivityCalendarView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollArea_->viewport()) {
    if (event->type() == QEvent::Resize) {
      placeEmptyState();
    } else if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const Qt::KeyboardModifiers modifiers = wheel->modifiers();
      const std::optional<double> delta = wheelZoomDelta(
          wheel->angleDelta().x(), wheel->angleDelta().y(), wheel->pixelDelta().x(), wheel->pixelDelta().y(),
          modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier));
      if (delta) {
        zoom(*delta, wheel->position().y());
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tallyvane
