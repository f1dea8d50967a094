#include "app/calendar/CalendarLaneBinding.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

#include <optional>
#include <string>
#include <utility>

#include "app/calendar/ActivityCalendarView.h"
#include "app/calendar/CalendarLaneText.h"
#include "app/calendar/CalendarLaneView.h"
#include "app/calendar/CalendarModel.h"
#include "app/calendar/CalendarText.h"
#include "app/calendar/TimeEntryInspector.h"
#include "app/calendar/TimelineCanvas.h"
#include "app/calendar/TimelineGeometry.h"
#include "app/style/AppearancePreference.h"
#include "app/style/PlainText.h"

namespace tallyvane {

CalendarLaneFormats CalendarLaneBinding::formats(const CalendarText& text) {
  // Copies: the formats outlive no calendar, but a copy of the texts is cheap and shares its
  // formatters.
  return {
      [text](double seconds) { return text.duration(seconds); },
      [text](Date start, Date end) { return text.timeRange(start, end); },
      [text](Date instant) { return text.dateButton(instant) + ", " + text.shortTime(instant); },
      [text](Date instant) { return text.shortTime(instant); },
      [text](double seconds) { return text.duration(seconds); },
  };
}

CalendarLaneBinding::CalendarLaneBinding(ActivityCalendarView& view, const AppearancePreference& preference)
    : QObject(&view), view_(view), preference_(preference) {
  CalendarModel& model = view.model();
  formats_ = formats(model.text());
  lane_ = std::make_unique<CalendarLaneView>(view.canvas().laneLayer(), model, formats_);
  lane_->setOrigin({0, pixel(TimelineGeometry::inset)});
  lane_->setDay(model.dayInterval());
  lane_->setPointsPerHour(model.state().pointsPerHour);
  connect(&view.canvas(), &TimelineCanvas::laidOut, this, [this](const TimelineGeometry& geometry) {
    lane_->setDay(geometry.day);
    lane_->setPointsPerHour(geometry.pointsPerHour);
  });
  connect(&preference, &AppearancePreference::changed, this, &CalendarLaneBinding::applyAppearance);
  ActivityAppearance::follow(view, [this](const ActivityAppearance&) { applyAppearance(); });
  connect(&model, &CalendarModel::stateChanged, this, &CalendarLaneBinding::refreshInspector);

  view.setInspectorFactory([this, &model](InspectorChoice choice) -> QWidget* {
    if (choice != InspectorChoice::timeEntry) {
      return nullptr;
    }
    const auto selected = [&model]() -> std::optional<TimerEntry> {
      const TimerEntry* entry = model.lane().selectedTimer();
      return entry ? std::optional<TimerEntry>(*entry) : std::nullopt;
    };
    inspector_ = new TimeEntryInspector(
        formats_, {
                      [&model](std::optional<TimerEntryInterval> draft) { model.writeDraft(draft); },
                      [&model, selected] {
                        if (const std::optional<TimerEntry> entry = selected()) {
                          model.saveTimer(*entry, model.dayInterval());
                        }
                      },
                      [&model, selected] {
                        if (const std::optional<TimerEntry> entry = selected()) {
                          model.cancelEdit(*entry);
                        }
                      },
                      [&model] { model.setConfirmingDeletion(true); },
                      [&model] { model.closeInspector(); },
                  });
    refreshInspector();
    return inspector_.data();
  });
  view.setDeletionAlert([this](QMessageBox& alert) { fillAlert(alert); });
  applyAppearance();
}

CalendarLaneBinding::~CalendarLaneBinding() = default;

void CalendarLaneBinding::applyAppearance() {
  lane_->setAppearance(preference_.appearance(view_.palette()));
  refreshInspector();
}

void CalendarLaneBinding::refreshInspector() {
  if (!inspector_) {
    return;
  }
  CalendarModel& model = view_.model();
  const CalendarLaneState& state = model.lane();
  const TimerEntry* entry = state.selectedTimer();
  if (!entry) {
    return;
  }
  const TimerEntryEditBounds bounds(*entry, state.timers, model.dayInterval(), model.now());
  inspector_->setModel({*entry, bounds, state.timerDraft, state.mutationInProgress, state.mutationError},
                       preference_.appearance(view_.palette()));
}

void CalendarLaneBinding::fillAlert(QMessageBox& alert) {
  CalendarModel& model = view_.model();
  const CalendarLaneState& state = model.lane();
  std::optional<TimerEntry> timer;
  if (const TimerEntry* selected = state.selectedTimer()) {
    timer = *selected;
  }
  std::optional<ActivitySession> session;
  std::string message;
  if (timer) {
    message = CalendarLaneText::timeEntryDeletionMessage(timer->projectName, timer->clientName,
                                                         formats_.dateAndTime(timer->startedAt));
  } else if (state.selectedID) {
    if (const std::optional<ActivityDay::Block> block = model.day().block(*state.selectedID)) {
      session = block->session;
      message = CalendarLaneText::activityDeletionMessage(
          block->title, formats_.timeRange(block->session.start(), block->session.end()));
    }
  }
  if (!message.empty()) {
    PlainText::setInformativeText(alert, message);
  }
  // Styles that put icons on standard buttons would give "Cancel" one and "Delete" none: both
  // are shown as text alone.
  QPushButton* cancel = alert.addButton(QMessageBox::Cancel);
  cancel->setIcon(QIcon());
  QPushButton* remove = alert.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
  // Deleting is never what Return does by itself: the alert opens with the focus on "Cancel".
  alert.setDefaultButton(cancel);
  alert.setEscapeButton(cancel);
  const DateInterval day = model.dayInterval();
  connect(remove, &QPushButton::clicked, this,
          [&model, session, timer, day] { model.deleteSelection(session, timer, day); });
}

}  // namespace tallyvane
